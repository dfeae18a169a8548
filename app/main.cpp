#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QTextStream>
#include <cstdlib>
#include <memory>

#include "DataFolders.h"
#include "MainFrm.h"
#include "PPOnlyIcons.h"
#include "QtPrompt.h"
#include "QtTranslations.h"
#include "RenderCommand.h"
#include "StartUp.h"
#include "Subcommands.h"
#include "Utf8Charset.h"

namespace {

int RunSubcommand(const platdoc::TSubcommand& command, int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The subcommand reads its own options: the application gets none, so that a Qt option such
    // as -style is refused by the subcommand rather than taken silently.
    QStringList args;
    for (int i = 2; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    int appArgc = 2;
    if (command.Needs == platdoc::cnCore) {
        QCoreApplication core(appArgc, argv);
        return command.Run(args, out, err);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(platdoc::RenderMessageHandler);
    if (command.Needs == platdoc::cnGui) {
        QGuiApplication app(appArgc, argv);
        return command.Run(args, out, err);
    }
    QApplication app(appArgc, argv);
    return command.Run(args, out, err);
}

// The installed icon for the taskbar and the window corners: from the icon theme, else from the
// installation's own icon folder (a prefix the desktop does not search).
QIcon InstalledIcon() {
    const QString id = QStringLiteral("org.platdoc.platdoc");
    QIcon icon = QIcon::fromTheme(id);
    if (!icon.isNull()) {
        return icon;
    }
    const QString hicolor =
        QDir::cleanPath(platdoc::SharedDataDirectory(platdoc::ExecutableDirectory()) +
                        QStringLiteral("../icons/hicolor"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file =
            QStringLiteral("%1/%2x%2/apps/%3.png").arg(hicolor, QString::number(size), id);
        if (QFileInfo(file).isFile()) {
            icon.addFile(file, QSize(size, size));
        }
    }
    return icon;
}

// True when the windows have a display to open on: a platform plugin that needs none (offscreen,
// vnc) was chosen, or an X or Wayland display is named. Without one Qt would abort.
bool HasDisplay() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland"))) {
        return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int RunWindows(int argc, char** argv) {
    if (!HasDisplay()) {
        QStringList names;
        for (const platdoc::TSubcommand& command : platdoc::Subcommands()) {
            names << command.Syntax().Name;
        }
        QTextStream err(stderr);
        err << "platdoc: no display (DISPLAY and WAYLAND_DISPLAY are unset) for the windows; "
               "these subcommands work without one: "
            << names.join(QStringLiteral(", ")) << " (platdoc --help)\n";
        return 1;
    }
    QApplication app(argc, argv);
    platdoc::InstallQtRussianTranslations();
    // The program's display name: the window manager shows it with the main window's caption.
    QApplication::setApplicationDisplayName(platdoc::ReadStartUpSettings().ApplicationTitle);
    // Lets the desktop match the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.platdoc.platdoc"));
    // A program not installed has no icon of its own: the order's page stands for it, so no
    // window shows the toolkit's logo.
    const QIcon icon = InstalledIcon();
    QApplication::setWindowIcon(
        icon.isNull() ? platdoc::PPOnlyIcon(platdoc::TPPOnlyIcon::NewDocument) : icon);
    // One sans-serif family for menus and windows alike; the package depends on it, and a
    // minimal system's fallback would be a monospaced font.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Arial")});
    QApplication::setFont(font);
    platdoc::SetPrompt(std::make_unique<platdoc::QtPrompt>());

    platdoc::TFormMain mainForm;
    // Closing the main window ends the program even while other top-level windows are open.
    QObject::connect(&mainForm, &platdoc::TFormMain::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainForm.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    platdoc::UseUtf8Charset();
    // psqlODBC takes its client encoding from the locale; the databases speak UTF-8.
    if (!std::getenv("PGCLIENTENCODING")) {
        setenv("PGCLIENTENCODING", "UTF8", 1);
    }
    if (argc < 2) {
        return RunWindows(argc, argv);
    }
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (const platdoc::TSubcommand* command = platdoc::FindSubcommand(first)) {
        return RunSubcommand(*command, argc, argv);
    }
    QTextStream out(stdout);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        platdoc::WriteProgramUsage(out);
        return 0;
    }
    if (first == QLatin1String("--version")) {
        out << "platdoc " << PLATDOC_VERSION << '\n';
        return 0;
    }
    QTextStream err(stderr);
    err << "platdoc: unknown " << (first.startsWith(QLatin1Char('-')) ? "option " : "subcommand ")
        << first << '\n';
    platdoc::WriteProgramUsage(err);
    return 2;
}
