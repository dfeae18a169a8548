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

// "," unless the header holds ";" and no ",".
QChar SeparatorOf(const QString& header) {
    return header.contains(QLatin1Char(';')) && !header.contains(QLatin1Char(','))
               ? QLatin1Char(';')
               : QLatin1Char(',');
}

const QString kNotUtf8 =
    QStringLiteral("файл не в UTF-8 и прочитан в кодировке Windows-1251: проверьте его текст");

bool CyrillicOnly(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x80 || CyrillicCp1251Byte(b);
    });
}

// The values of one CSV's columns put into the output variables, one per row: the columns the
// variables name are found in the header, money columns read by the one money reader.
class TCsvAppender {
  public:
    TCsvAppender(const QStringList& header, TVarList& varsOut, TDiagnostics* found,
                 const QString& file, const QString& queryName)
        : FVars(varsOut), FFound(found), FFile(file) {
        for (TVar* var : varsOut) {
            const int column = static_cast<int>(header.indexOf(var->Name.trimmed()));
            if (column < 0 && found) {
                found->Warning(
                    QStringLiteral("нет столбца \"%1\" выборки \"%2\": его значения пусты")
                        .arg(var->Name.trimmed(), queryName),
                    file, file.isEmpty() ? 0 : 1);
            }
            FColumns.push_back(column);
        }
    }

    // The value of one variable in a row starting on the given line (0: unknown).
    QString Value(int var, const QStringList& row, int line) const {
        const int column = FColumns[static_cast<size_t>(var)];
        QString value = column >= 0 && column < row.size() ? row[column] : QString();
        const TVar& out = *FVars[var];
        if (out.Kind == vkMoney && !value.trimmed().isEmpty()) {
            const TMoneyReading money = ReadMoneyText(value);
            if (money) {
                value = FormatDecimalText(money.Text(), 2, QLatin1Char('.'), QLatin1Char('='));
            } else if (FFound) {
                FFound->Warning(
                    QStringLiteral("столбец \"%1\": %2").arg(out.Name.trimmed(), money.Reason()),
                    FFile, FFile.isEmpty() ? 0 : line);
            }
        }
        return value;
    }
    void Append(const QStringList& row, int line) {
        if (FColumnsOut.empty()) {
            for (TVar* var : FVars) {
                FColumnsOut.emplace_back(*var);
            }
        }
        for (int v = 0; v < FVars.Count(); ++v) {
            FColumnsOut[static_cast<size_t>(v)].Append(Value(v, row, line));
        }
    }

  private:
    TVarList& FVars;
    TDiagnostics* FFound;
    QString FFile;
    std::vector<int> FColumns;
    std::vector<TColumnAppender> FColumnsOut;
};

// Takes away and gives the bytes at the end of a part that begin a UTF-8 sequence the part
// does not finish, so that it is decoded with the next part.
QByteArray CutUtf8Tail(QByteArray& bytes) {
    int back = 0;  // continuation bytes at the end
    while (back < 3 && back < bytes.size() &&
           (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80) {
        ++back;
    }
    const int lead = static_cast<int>(bytes.size()) - 1 - back;
    if (lead < 0) {
        return QByteArray();
    }
    const auto b = static_cast<unsigned char>(bytes[lead]);
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length <= back + 1) {
        return QByteArray();
    }
    QByteArray tail = bytes.mid(lead);
    bytes.truncate(lead);
    return tail;
}

// Reads the file a part at a time into the variables, decoding it as UTF-8 or, when utf8 is
// false, as Windows-1251. False when a part is not UTF-8 (what it appended stays).
bool StreamCsvFile(QFile& file, bool utf8, TVarList& varsOut, TDiagnostics& found,
                   const QString& fileName, const QString& queryName) {
    constexpr qint64 kPart = 1 << 20;
    QByteArray carry;  // the start of a UTF-8 sequence the last part cut
    bool cyrillic = true;
    bool first = true;
    QString pending;  // decoded text before the header's line end is met
    std::unique_ptr<TCsvParser> parser;
    std::unique_ptr<TCsvAppender> appender;
    auto start = [&](bool whole) {
        // The separator is chosen by the header line, so the parser starts once it is read.
        const QString header = HeaderLine(pending);
        if (!whole && header.size() == pending.size()) {
            return;
        }
        parser = std::make_unique<TCsvParser>(SeparatorOf(header));
        parser->OnRecord = [&](QStringList& record, int line) {
            if (!appender) {
                for (QString& name : record)
                    name = name.trimmed();
                appender =
                    std::make_unique<TCsvAppender>(record, varsOut, &found, fileName, queryName);
            } else {
                appender->Append(record, line);
            }
        };
        parser->Feed(pending);
        pending.clear();
    };
    while (true) {
        QByteArray bytes = file.read(kPart);
        if (bytes.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                throw Exception(fileName + QStringLiteral(": ") + file.errorString());
            }
            break;
        }
        if (first && bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
        }
        first = false;
        QString text;
        if (utf8) {
            bytes.prepend(carry);
            carry = file.atEnd() ? QByteArray() : CutUtf8Tail(bytes);
            auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = decoder.decode(bytes);
            if (decoder.hasError()) {
                return false;
            }
        } else {
            text = FromCp1251(bytes);
            cyrillic = cyrillic && CyrillicOnly(bytes);
        }
        if (parser) {
            parser->Feed(text);
        } else {
            pending += text;
            start(false);
        }
    }
    if (!carry.isEmpty()) {
        return false;  // the file ends inside a UTF-8 sequence
    }
    if (!parser) {
        start(true);
    }
    if (!cyrillic) {
        found.Warning(kNotUtf8, fileName);
    }
    parser->Finish();
    if (!appender) {
        // An empty file: no header, no column.
        TCsvAppender none(QStringList(), varsOut, &found, fileName, queryName);
    }
    return true;
}

}  // namespace

void TCsvParser::EndRecord() {
    if (FFieldStarted || !FRecord.isEmpty()) {
        FRecord << FField;
        if (OnRecord) {
            OnRecord(FRecord, FRecordLine);
        }
    }
    FRecord.clear();
    FField.clear();
    FFieldStarted = false;
}

void TCsvParser::Feed(const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (FQuoteSeen) {
            // The quote before this character, inside quotes: a doubled one stands for itself.
            FQuoteSeen = false;
            if (c == QLatin1Char('"')) {
                FField += c;
                continue;
            }
            FQuoted = false;
        }
        if (FAtRecordStart) {
            // The line a record starts on: the first character of the record read after a
            // line end.
            FRecordLine = FLine;
            FAtRecordStart = false;
        }
        if (FQuoted) {
            if (c == QLatin1Char('"')) {
                FQuoteSeen = true;
            } else {
                if (c == QLatin1Char('\n'))
                    ++FLine;
                FField += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !FFieldStarted) {
            // Only a quote that opens a field quotes it; later ones are ordinary characters.
            FQuoted = true;
            FFieldStarted = true;
            FQuoteLine = FLine;
        } else if (c == FSeparator) {
            FRecord << FField;
            FField.clear();
            FFieldStarted = false;
        } else if (c == QLatin1Char('\r')) {
            // CR LF and LF end a line alike.
        } else if (c == QLatin1Char('\n')) {
            EndRecord();
            ++FLine;
            FAtRecordStart = true;
        } else {
            FField += c;
            FFieldStarted = true;
        }
    }
}

void TCsvParser::Finish() {
    if (FQuoteSeen) {
        FQuoteSeen = false;
        FQuoted = false;
    }
    if (FQuoted) {
        throw Exception(QStringLiteral("unclosed quote from line %1").arg(FQuoteLine));
    }
    EndRecord();
}

TCsvTable ParseCsv(const QString& text, QChar separator) {
    TCsvTable table;
    TCsvParser parser(separator);
    parser.OnRecord = [&table](QStringList& record, int line) {
        if (table.Header.isEmpty()) {
            for (QString& name : record)
                name = name.trimmed();
            table.Header = record;
        } else {
            table.Rows.push_back(record);
            table.RowLines.push_back(line);
        }
    };
    parser.Feed(text);
    parser.Finish();
    return table;
}

QString CsvFileProblem(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return fileName + QStringLiteral(": ") +
               (file.exists() ? file.errorString() : QStringLiteral("not found"));
    }
    return QString();
}

TCsvTable ReadCsvFile(const QString& fileName, TDiagnostics& found) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(CsvFileProblem(fileName));
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = FromCp1251(bytes);
        if (!CyrillicOnly(bytes)) {
            found.Warning(kNotUtf8, fileName);
        }
    }
    const QChar separator = SeparatorOf(HeaderLine(text));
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
    const TCsvAppender appender(table.Header, varsOut, found, table.File, queryName);
    for (int v = 0; v < varsOut.Count(); ++v) {
        TColumnAppender column(*varsOut[v]);
        for (size_t r = 0; r < table.Rows.size(); ++r) {
            const int line = r < table.RowLines.size() ? table.RowLines[r] : 0;
            column.Append(appender.Value(v, table.Rows[r], line));
        }
    }
}

TDataSource CsvDataSource(const TCsvTable& table, const QString& queryName) {
    return [table, queryName](TVarList& varsOut, TDiagnostics& found) {
        AppendCsvValues(table, varsOut, &found, queryName);
    };
}

TDataSource CsvFileDataSource(const QString& fileName, const QString& queryName) {
    return [fileName, queryName](TVarList& varsOut, TDiagnostics& found) {
        std::vector<int> sizes;
        for (const TVar* var : varsOut) {
            sizes.push_back(static_cast<int>(var->Values.size()));
        }
        for (const bool utf8 : {true, false}) {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly)) {
                throw Exception(CsvFileProblem(fileName));
            }
            // Findings of a reading given up are not the file's: it is read again.
            TDiagnostics attempt;
            attempt.Host = nullptr;
            try {
                if (StreamCsvFile(file, utf8, varsOut, attempt, fileName, queryName)) {
                    for (const TDiagnostic& finding : attempt.List()) {
                        found.Report(finding);
                    }
                    return;
                }
            } catch (const Exception& failure) {
                if (failure.Message().startsWith(fileName)) {
                    throw;
                }
                throw Exception(fileName + QStringLiteral(": ") + failure.Message());
            }
            for (int v = 0; v < varsOut.Count(); ++v) {
                QStringList& values = varsOut[v]->Values;
                values.erase(values.begin() + sizes[static_cast<size_t>(v)], values.end());
            }
        }
    };
}

}  // namespace platdoc
