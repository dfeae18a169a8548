/*
 * Gives a browser test its own directories and environment variables, so that a search for the
 * default browser meets only what the test has installed. SetUp creates the tree and redirects the
 * variables through SetEnv, which keeps the earlier values in Saved for TearDown to put back.
 * Variables belong to the whole process, so a test has to change them through SetEnv too, or the
 * change leaks into later tests.
 */
#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <map>
#include <optional>

namespace platdoc::test {

// Isolated freedesktop directories, no $BROWSER and no desktop name, restored afterwards, with
// helpers to install a fake browser: a script that writes its arguments, one a line, to a file.
class BrowserTestEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Root = QDir(Dir.path());
        for (const char* name : {"config", "configdirs", "data", "datadirs", "bin"}) {
            Root.mkpath(QString::fromLatin1(name));
        }
        Root.mkpath(QStringLiteral("data/applications"));
        SetEnv("XDG_CONFIG_HOME", Root.filePath(QStringLiteral("config")));
        SetEnv("XDG_CONFIG_DIRS", Root.filePath(QStringLiteral("configdirs")));
        SetEnv("XDG_DATA_HOME", Root.filePath(QStringLiteral("data")));
        SetEnv("XDG_DATA_DIRS", Root.filePath(QStringLiteral("datadirs")));
        // A null string makes SetEnv remove the variable.
        SetEnv("XDG_CURRENT_DESKTOP", QString());
        SetEnv("BROWSER", QString());
    }

    void TearDown() override {
        for (const auto& [name, value] : Saved) {
            if (value) {
                qputenv(name.c_str(), *value);
            } else {
                qunsetenv(name.c_str());
            }
        }
    }

    void SetEnv(const char* name, const QString& value) {
        // Only the first change of a name is saved. BROWSER, for example, is removed in SetUp and
        // may be set again by the test; saving at that point would lose the user's value. nullopt
        // records that the variable did not exist, which differs from an empty one.
        if (!Saved.count(name)) {
            Saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                          : std::nullopt;
        }
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toLocal8Bit());
        }
    }

    // A script bin/<name> that records its arguments in argsFile and then marks it done.
    QString InstallFakeBrowser(const QString& name, const QString& argsFile) {
        const QString path = Root.filePath(QStringLiteral("bin/") + name);
        // The redirection creates the file before printf has written to it, so its mere existence
        // does not mean that it is complete; the .done file does.
        WriteFile(path, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\ntouch '%1.done'\n")
                            .arg(argsFile));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    // A desktop entry named as the default http handler.
    void SetDefaultBrowserEntry(const QString& exec,
                                const QString& id = QStringLiteral("fake.desktop")) {
        // The second group has an Exec of its own, so a reader that does not stop at the end of
        // [Desktop Entry] ends up with "wrong".
        WriteFile(Root.filePath(QStringLiteral("data/applications/") + id),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Fake\nExec=%1\n"
                                 "[Desktop Action new]\nExec=wrong\n")
                      .arg(exec));
        // Two false leads precede the right entry: other.desktop is merely an added association,
        // and missing.desktop has no file, so the search must go on to the next id in the list.
        WriteFile(
            Root.filePath(QStringLiteral("config/mimeapps.list")),
            QStringLiteral("[Added Associations]\nx-scheme-handler/http=other.desktop;\n"
                           "[Default Applications]\nx-scheme-handler/http=missing.desktop;%1;\n")
                .arg(id));
    }

    static QStringList ReadArguments(const QString& argsFile) {
        QFile file(argsFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The last line break leaves one empty piece after the split. Only that one is removed, so
        // "\n" still gives one empty argument.
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    static void WriteFile(const QString& path, const QString& text) {
        QFile file(path);
        // ASSERT_TRUE needs a function returning void and leaves only this helper; the calling
        // test goes on, with the failure recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QTemporaryDir Dir;
    QDir Root;
    std::map<std::string, std::optional<QByteArray>> Saved;
};

}  // namespace platdoc::test
