#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "Subcommands.h"

namespace platdoc {
namespace {

// The manual page's text of each subcommand: ".SS NAME" up to the next section, keyed by the
// name with roff's "\-" read as "-".
QHash<QString, QString> ManualSubcommandSections() {
    QFile file(QStringLiteral(PLATDOC_MANUAL_PAGE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << PLATDOC_MANUAL_PAGE;
    const QString page =
        QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const qsizetype start = page.indexOf(QStringLiteral("\n.SH SUBCOMMANDS\n"));
    EXPECT_GE(start, 0) << "no SUBCOMMANDS section";
    const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
    const QStringList parts = page.mid(start, end - start).split(QStringLiteral("\n.SS "));
    QHash<QString, QString> sections;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype nameEnd = parts[i].indexOf(QLatin1Char('\n'));
        sections.insert(parts[i].left(nameEnd).trimmed(), parts[i].mid(nameEnd));
    }
    return sections;
}

// The options a text names, sorted and each once, as "a b c".
std::string OptionsNamedIn(const QString& text) {
    static const QRegularExpression option(QStringLiteral("--([a-z][a-z-]*)"));
    QStringList names;
    for (const QRegularExpressionMatch& match : option.globalMatch(text)) {
        names << match.captured(1);
    }
    names.sort();
    names.removeDuplicates();
    return names.join(QLatin1Char(' ')).toStdString();
}

// The manual is written by hand; this keeps it to the program's option tables: a section per
// subcommand, each naming exactly the options its table has, and its exit codes.
TEST(ManualPage, DescribesEverySubcommandWithTheOptionsOfItsTable) {
    const QHash<QString, QString> sections = ManualSubcommandSections();
    QSet<QString> commands;
    for (const TSubcommand& command : Subcommands()) {
        const TCommandSyntax& syntax = command.Syntax();
        commands.insert(syntax.Name);
        SCOPED_TRACE(syntax.Name.toStdString());
        ASSERT_TRUE(sections.contains(syntax.Name)) << "no .SS section";
        QString table;
        for (const TCommandOption& option : syntax.Options) {
            table += QStringLiteral(" --") + option.Name;
        }
        EXPECT_EQ(OptionsNamedIn(sections[syntax.Name]), OptionsNamedIn(table));
        EXPECT_TRUE(sections[syntax.Name].contains(QStringLiteral("Exit status:")));
    }
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        EXPECT_TRUE(commands.contains(it.key()))
            << "a section of no subcommand: " << it.key().toStdString();
    }
}

}  // namespace
}  // namespace platdoc
