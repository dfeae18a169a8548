/*
 * Splits SQL text line by line: lines gather in a buffer until one ends with ";" while no
 * dollar-quoted body is open. The file variant decodes the whole file as UTF-8 and passes it to
 * the same splitter.
 */
#include "SqlScript.h"

#include <QFile>
#include <QRegularExpression>

#include "Exceptions.h"

namespace platdoc {

QStringList SqlScriptStatements(const QString& script) {
    static const QRegularExpression dollarQuote(QStringLiteral("\\$([A-Za-z_][A-Za-z_0-9]*)?\\$"));
    QStringList statements;
    QString current;
    QString openTag;  // the tag of the dollar-quoted body the line is in; empty outside
    bool inBody = false;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!inBody && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))) {
            continue;
        }
        // Only the tag that opened a body closes it, so a $$ pair inside $f$ ... $f$ changes
        // nothing.
        for (auto it = dollarQuote.globalMatch(line); it.hasNext();) {
            const QString tag = it.next().captured(0);
            if (!inBody) {
                inBody = true;
                openTag = tag;
            } else if (tag == openTag) {
                inBody = false;
            }
        }
        current += line + QLatin1Char('\n');
        if (!inBody && trimmed.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            // Trimming first makes ";" the last character: "SELECT 1 ;\n" becomes "SELECT 1 ;",
            // then "SELECT 1".
            current.chop(1);
            statements.append(current.trimmed());
            current.clear();
        }
    }
    // A last statement without its ";" is still returned.
    if (!current.trimmed().isEmpty()) {
        statements.append(current.trimmed());
    }
    return statements;
}

QStringList SqlScriptFileStatements(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(
            QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, file.errorString()));
    }
    return SqlScriptStatements(QString::fromUtf8(file.readAll()));
}

}  // namespace platdoc
