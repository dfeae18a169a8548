#include "CsvData.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

#include "Cp1251File.h"
#include "DecimalText.h"
#include "Diagnostics.h"
#include "Exceptions.h"
#include "MoneyText.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

// A byte of Windows-1251 Cyrillic text beyond ASCII: a letter, "Ё", "ё", "№", quotes, dashes
// or a no-break space. Text in UTF-8 that is not valid UTF-8 hardly consists of these only.
bool CyrillicCp1251Byte(unsigned char b) {
    return b >= 0xC0 || b == 0xA8 || b == 0xB8 || b == 0xB9 || b == 0xAB || b == 0xBB ||
           b == 0x96 || b == 0x97 || b == 0xA0 || b == 0x93 || b == 0x94;
}

// The first line of the text outside quotes.
QString HeaderLine(const QString& text) {
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && text[i] == QLatin1Char('\n')) {
            return text.left(i);
        }
    }
    return text;
}

}  // namespace

TCsvTable ParseCsv(const QString& text, QChar separator) {
    TCsvTable table;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;  // the field holds a character or a quoted part
    int line = 1, quoteLine = 0, recordLine = 1;
    const auto endRecord = [&] {
        if (fieldStarted || !record.isEmpty()) {
            record << field;
            if (table.Header.isEmpty()) {
                for (QString& name : record)
                    name = name.trimmed();
                table.Header = record;
            } else {
                table.Rows.push_back(record);
                table.RowLines.push_back(recordLine);
            }
        }
        record.clear();
        field.clear();
        fieldStarted = false;
    };
    // The line a record starts on: the first character of the record read after a line end.
    bool atRecordStart = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (atRecordStart) {
            recordLine = line;
            atRecordStart = false;
        }
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted) {
            // Only a quote that opens a field quotes it; later ones are ordinary characters.
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (c == separator) {
            record << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\r')) {
            // CR LF and LF end a line alike.
        } else if (c == QLatin1Char('\n')) {
            endRecord();
            ++line;
            atRecordStart = true;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) {
        throw Exception(QStringLiteral("unclosed quote from line %1").arg(quoteLine));
    }
    endRecord();
    return table;
}

TCsvTable ReadCsvFile(const QString& fileName, TDiagnostics& found) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(fileName + QStringLiteral(": ") +
                        (file.exists() ? file.errorString() : QStringLiteral("not found")));
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = FromCp1251(bytes);
        const bool cyrillic = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 0x80 || CyrillicCp1251Byte(b);
        });
        if (!cyrillic) {
            found.Warning(QStringLiteral("файл не в UTF-8 и прочитан в кодировке Windows-1251: "
                                         "проверьте его текст"),
                          fileName);
        }
    }
    const QString header = HeaderLine(text);
    const QChar separator = header.contains(QLatin1Char(';')) && !header.contains(QLatin1Char(','))
                                ? QLatin1Char(';')
                                : QLatin1Char(',');
    try {
        TCsvTable table = ParseCsv(text, separator);
        table.File = fileName;
        return table;
    } catch (const Exception& failure) {
        throw Exception(fileName + QStringLiteral(": ") + failure.Message());
    }
}

void AppendCsvValues(const TCsvTable& table, TVarList& varsOut, TDiagnostics* found,
                     const QString& queryName) {
    for (TVar* var : varsOut) {
        const int column = static_cast<int>(table.Header.indexOf(var->Name.trimmed()));
        if (column < 0 && found) {
            found->Warning(QStringLiteral("нет столбца \"%1\" выборки \"%2\": его значения пусты")
                               .arg(var->Name.trimmed(), queryName),
                           table.File, table.File.isEmpty() ? 0 : 1);
        }
        for (size_t r = 0; r < table.Rows.size(); ++r) {
            const QStringList& row = table.Rows[r];
            QString value = column >= 0 && column < row.size() ? row[column] : QString();
            if (var->Kind == vkMoney && !value.trimmed().isEmpty()) {
                const TMoneyReading money = ReadMoneyText(value);
                if (money) {
                    value = FormatDecimalText(money.Text(), 2, QLatin1Char('.'), QLatin1Char('='));
                } else if (found) {
                    found->Warning(
                        QStringLiteral("столбец \"%1\": %2")
                            .arg(var->Name.trimmed(), money.Reason()),
                        table.File,
                        r < table.RowLines.size() && !table.File.isEmpty() ? table.RowLines[r] : 0);
                }
            }
            var->Values << value;
        }
    }
}

TDataSource CsvDataSource(const TCsvTable& table, const QString& queryName) {
    return [table, queryName](TVarList& varsOut, TDiagnostics& found) {
        AppendCsvValues(table, varsOut, &found, queryName);
    };
}

}  // namespace platdoc
