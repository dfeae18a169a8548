/*
 * Turns the bytes of an exchange file into header values, account numbers and documents, or into
 * the first error met. The bytes are split into lines, each line is decoded on its own so that an
 * error can give its number, and then the keys are sorted into the open document or the header.
 * Callers must look at Error first, since the other fields may be partly filled when it is set.
 */
#pragma once

// A reader of client-bank exchange files written for the tests alone, sharing no code with the
// program's writer and reader: it decodes with iconv strictly (a byte code page 1251 lacks is an
// error), insists on CR LF after every line and keeps every key of every section.
#include <iconv.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace platdoc::test {

struct TExchangeDocument {
    // The value of the line that opens the section; that line is not repeated in Values.
    QString Kind;
    QHash<QString, QString> Values;
};

struct TExchangeFile {
    QString Error;  // empty when the file is sound
    QHash<QString, QString> Header;
    QStringList Accounts;  // the header's РасчСчет keys in order
    std::vector<TExchangeDocument> Documents;
};

// Returns false and leaves text untouched when a byte cannot be converted. Empty input succeeds
// with an empty string.
inline bool StrictCp1251(const QByteArray& bytes, QString* text) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    // A code page 1251 character takes at most three bytes in UTF-8, so the buffer cannot run out.
    // For "№ 1" it has 13 bytes, of which 5 are used.
    QByteArray out(bytes.size() * 3 + 4, '\0');
    // The iconv interface wants a non-const pointer but does not write to the input.
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        return false;
    }
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    *text = QString::fromUtf8(out);
    return true;
}

inline TExchangeFile ReadExchangeFileStrictly(const QByteArray& bytes) {
    TExchangeFile file;
    if (!bytes.endsWith("\r\n")) {
        file.Error = QStringLiteral("the last line has no CR LF");
        return file;
    }
    // The final CR LF is cut off first, so the split leaves no empty last line and the last line
    // comes without its CR. That is why the check below exempts it.
    const QList<QByteArray> raw = bytes.left(bytes.size() - 2).split('\n');
    QStringList lines;
    for (int i = 0; i < raw.size(); ++i) {
        QByteArray line = raw[i];
        if (i + 1 < raw.size() && !line.endsWith('\r')) {
            file.Error = QStringLiteral("line %1 ends in LF without CR").arg(i + 1);
            return file;
        }
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.contains('\r')) {
            file.Error = QStringLiteral("line %1 holds a lone CR").arg(i + 1);
            return file;
        }
        QString text;
        if (!StrictCp1251(line, &text)) {
            file.Error = QStringLiteral("line %1 is not code page 1251").arg(i + 1);
            return file;
        }
        lines.append(text);
    }
    // A file of one line fails here too, as it cannot equal both tags.
    if (lines.value(0) != QStringLiteral("1CClientBankExchange") ||
        lines.value(lines.size() - 1) != QStringLiteral("КонецФайла")) {
        file.Error = QStringLiteral("the file does not begin and end with its tags");
        return file;
    }
    TExchangeDocument* document = nullptr;
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line == QStringLiteral("КонецДокумента")) {
            document = nullptr;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Refuses a line without "=" and one that begins with it. Blank lines are therefore errors
        // as well.
        if (equals <= 0) {
            file.Error = QStringLiteral("line %1 has no key: %2").arg(i + 1).arg(line);
            return file;
        }
        const QString key = line.left(equals);
        // Split at the first "=", so a value may hold more of them: "K=a=b" gives "a=b".
        const QString value = line.mid(equals + 1);
        if (key == QStringLiteral("СекцияДокумент")) {
            file.Documents.push_back({value, {}});
            // The pointer is taken anew after each push_back, which may move the earlier documents
            // in memory.
            document = &file.Documents.back();
        } else if (document) {
            // Tested before the account key below, so a РасчСчет inside a document stays with that
            // document.
            if (document->Values.contains(key)) {
                file.Error = QStringLiteral("line %1 repeats %2").arg(i + 1).arg(key);
                return file;
            }
            document->Values.insert(key, value);
        } else if (key == QStringLiteral("РасчСчет")) {
            file.Accounts.append(value);
        } else {
            file.Header.insert(key, value);
        }
    }
    if (document) {
        file.Error = QStringLiteral("a document section is not closed");
    }
    return file;
}

}  // namespace platdoc::test
