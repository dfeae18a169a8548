/*
 * Turns the bytes of a client-bank statement into a TBankStatement. TRawLineReader cuts the bytes
 * into lines, StreamBankStatement queues them until the encoding is settled, and its handle lambda
 * then decodes each one and moves a small state machine between header, account, document and end.
 * The calls of handle share `state`, `target` and `current`, so lines must reach it once and in
 * file order. Finished documents leave through a callback, which ParseBankStatement and
 * ReadBankStatement use to collect them. Format errors are thrown as EExchangeFormatError with a
 * line number.
 */
#include "BankStatement.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "Cp1251File.h"
#include "ExchangeFormatError.h"
#include "MoneyText.h"

namespace platdoc {

namespace {

const QString FileTag = QStringLiteral("1CClientBankExchange");
const QString DocumentStart = QStringLiteral("СекцияДокумент");
const QString DocumentEnd = QStringLiteral("КонецДокумента");
const QString AccountStart = QStringLiteral("СекцияРасчСчет");
const QString AccountEnd = QStringLiteral("КонецРасчСчет");
const QString FileEnd = QStringLiteral("КонецФайла");
const QString EncodingKey = QStringLiteral("Кодировка");

const QStringList DateKeys = {QStringLiteral("Дата"),          QStringLiteral("ДатаСписано"),
                              QStringLiteral("ДатаПоступило"), QStringLiteral("ДатаНачала"),
                              QStringLiteral("ДатаКонца"),     QStringLiteral("ДатаСоздания")};

const QString AmountKey = QStringLiteral("Сумма");
const QStringList BalanceKeys = {QStringLiteral("НачальныйОстаток"),
                                 QStringLiteral("ВсегоПоступило"), QStringLiteral("ВсегоСписано"),
                                 QStringLiteral("КонечныйОстаток")};

// Gives an invalid date for text that does not fit or names no real day, such as 31.02.2024.
// CheckValue relies on that to refuse the line, and the date accessors return it for a missing
// key.
QDate ParseDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

enum TTextEncoding { teCp1251, teUtf8 };

// Whether a raw line starts with the key (followed by "=" or the line's end) in either encoding,
// since the file names its encoding in Cyrillic.
bool RawLineIsKey(const QByteArray& line, const QString& key) {
    // Both encodings are tried because this runs before the file's encoding is known. The byte
    // after the key must end it, so a longer key that merely begins the same does not match; the
    // size test comes first to keep at() inside the line.
    for (const QByteArray& encoded : {ToCp1251(key), key.toUtf8()}) {
        if (line.startsWith(encoded) &&
            (line.size() == encoded.size() || line.at(encoded.size()) == '=' ||
             line.at(encoded.size()) == ' ')) {
            return true;
        }
    }
    return false;
}

// The encoding an "Кодировка=" line names.
TTextEncoding EncodingOf(const QByteArray& line, qint64 number, bool bom) {
    // Without "=" indexOf gives -1, so mid(0) takes the whole line, which is then refused as an
    // unknown encoding.
    const QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    const QByteArray name = value.toLower();
    if (name == "utf8" || name == "utf-8") {
        return teUtf8;
    }
    if (name == "windows") {
        return bom ? teUtf8 : teCp1251;
    }
    throw EExchangeFormatError(
        number, QStringLiteral("кодировка «%1» не поддерживается (нужна Windows или UTF8)")
                    .arg(QString::fromLatin1(value)));
}

// Splits what a device gives into lines of bytes, accepting CR LF, LF and a lone CR, a piece at
// a time. A line longer than any statement holds is refused instead of filling memory.
class TRawLineReader {
  public:
    explicit TRawLineReader(QIODevice& device) : FDevice(device) {}

    // Fills `line` without its terminator and returns false once nothing is left. A last line that
    // has no line break is still returned, so the final break may be present or absent.
    bool Next(QByteArray& line) {
        line.clear();
        for (;;) {
            while (FPos < FChunk.size()) {
                const char c = FChunk.at(FPos++);
                // The LF of a CR LF pair is met on the call after the one that ended the line at
                // CR. The flag is a member so that the pair counts as one line even when a 64 KB
                // chunk ends between the two.
                if (FSkipLf) {
                    FSkipLf = false;
                    if (c == '\n') {
                        continue;
                    }
                }
                if (c == '\n' || c == '\r') {
                    FSkipLf = c == '\r';
                    ++FLines;
                    return true;
                }
                // Tested before appending, so a line of exactly 1048576 bytes passes and one more
                // byte throws. FLines does not count the unfinished line yet, hence the + 1.
                if (line.size() >= MaxLineBytes) {
                    throw EExchangeFormatError(
                        FLines + 1, QStringLiteral("строка длиннее %1 КБ: это не выписка")
                                        .arg(MaxLineBytes / 1024));
                }
                line.append(c);
            }
            FChunk = FDevice.read(64 * 1024);
            FPos = 0;
            if (FChunk.isEmpty()) {
                if (line.isEmpty()) {
                    return false;
                }
                ++FLines;
                return true;
            }
        }
    }
    qint64 Lines() const { return FLines; }

  private:
    static constexpr qsizetype MaxLineBytes = 1024 * 1024;
    QIODevice& FDevice;
    QByteArray FChunk;
    qsizetype FPos = 0;
    bool FSkipLf = false;
    qint64 FLines = 0;
};

// Only checks; the text is stored as the bank wrote it. An empty value passes for every key, so
// readers of a date or an amount must expect none.
void CheckValue(qint64 line, const QString& key, const QString& value) {
    if (value.isEmpty()) {
        return;
    }
    if (DateKeys.contains(key) && !ParseDate(value).isValid()) {
        throw EExchangeFormatError(
            line, QStringLiteral("«%1» не является датой ДД.ММ.ГГГГ (%2)").arg(value, key));
    }
    if (key == AmountKey || BalanceKeys.contains(key)) {
        // A payment's amount is never negative; a balance may be, on an overdraft.
        const TMoneyReading reading = ReadMoneyText(value, {2, key != AmountKey});
        if (!reading) {
            throw EExchangeFormatError(line, reading.Reason() + QStringLiteral(" (%1)").arg(key));
        }
    }
}

}  // namespace

QDate TStatementDocument::Date() const {
    return ParseDate(Value(QStringLiteral("Дата")));
}

QString TStatementDocument::Amount() const {
    const QString text = Value(AmountKey);
    return text.isEmpty() ? QString() : ReadMoneyText(text).TextWithFraction(2);
}

QDate TStatementDocument::DebitDate() const {
    return ParseDate(Value(QStringLiteral("ДатаСписано")));
}

// The second key is used when the first is missing and also when it is present but empty, as Value
// returns an empty string for both.
QString TStatementDocument::PayerAccount() const {
    const QString account = Value(QStringLiteral("ПлательщикСчет"));
    return account.isEmpty() ? Value(QStringLiteral("ПлательщикРасчСчет")) : account;
}

QString TStatementDocument::RecipientAccount() const {
    const QString account = Value(QStringLiteral("ПолучательСчет"));
    return account.isEmpty() ? Value(QStringLiteral("ПолучательРасчСчет")) : account;
}

// Errors surface when their line is handled, so `document` may already have received earlier
// documents when this throws; a caller that acts on them at once must be able to undo that.
// Documents stays empty in the result.
TBankStatement StreamBankStatement(QIODevice& device,
                                   const std::function<void(const TStatementDocument&)>& document) {
    TRawLineReader reader(device);
    QByteArray raw;
    // The lines before the encoding is known: the header, up to "Кодировка=" or a section.
    QList<QByteArray> pending;
    bool decided = false;
    TTextEncoding encoding = teCp1251;
    bool bom = false;

    enum { inHeader, inAccount, inDocument, betweenSections, afterEnd } state = inHeader;
    TBankStatement statement;
    TStatementDocument current;
    // Points at the map that takes the next key: the header, the last account or `current`. It is
    // null after a section closes until handle sets it again.
    QHash<QString, QString>* target = &statement.Header;
    qint64 sectionLine = 0;
    qint64 number = 0;
    bool any = false;

    auto handle = [&](const QByteArray& bytes) {
        ++number;
        const QString line =
            (encoding == teUtf8 ? QString::fromUtf8(bytes) : FromCp1251(bytes)).trimmed();
        if (number == 1) {
            if (line != FileTag) {
                throw EExchangeFormatError(
                    number,
                    QStringLiteral("файл не в формате обмена с банком: нет «%1»").arg(FileTag));
            }
            return;
        }
        if (line.isEmpty()) {
            return;
        }
        if (state == afterEnd) {
            throw EExchangeFormatError(number, QStringLiteral("текст после «%1»").arg(FileEnd));
        }
        // Only the first "=" divides key from value: "A=B=C" gives key A and value "B=C".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? line : line.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        const bool inSection = state == inAccount || state == inDocument;

        if (key == DocumentStart || key == AccountStart) {
            if (inSection) {
                throw EExchangeFormatError(
                    number, QStringLiteral("«%1» внутри незакрытой секции со строки %2")
                                .arg(key)
                                .arg(sectionLine));
            }
            sectionLine = number;
            if (key == DocumentStart) {
                state = inDocument;
                current = {value, number, {}};
                target = &current.Values;
            } else {
                state = inAccount;
                statement.Accounts.push_back({number, {}});
                // Taken after push_back, which may move the accounts and leave older pointers
                // dangling.
                target = &statement.Accounts.back().Values;
            }
            return;
        }
        if (key == DocumentEnd || key == AccountEnd) {
            // Both comparisons must agree, so an end mark passes only for the kind of section that
            // is open. КонецРасчСчет inside a document fails the first one: the key is not
            // DocumentEnd, yet the state is inDocument.
            if ((key == DocumentEnd) != (state == inDocument) ||
                (key == AccountEnd) != (state == inAccount)) {
                throw EExchangeFormatError(number,
                                           QStringLiteral("«%1» без начала своей секции").arg(key));
            }
            if (state == inDocument) {
                // Called only at the closing mark, so the receiver sees a complete document. Its
                // content is good for this call alone, as `current` is emptied right after.
                document(current);
                current = {};
            }
            state = betweenSections;
            target = nullptr;
            return;
        }
        if (key == FileEnd) {
            if (inSection) {
                throw EExchangeFormatError(
                    number, QStringLiteral("конец файла в незакрытой секции со строки %1")
                                .arg(sectionLine));
            }
            state = afterEnd;
            return;
        }
        if (equals < 0) {
            throw EExchangeFormatError(number, QStringLiteral("нет знака «=» в «%1»").arg(line));
        }
        if (key.isEmpty()) {
            throw EExchangeFormatError(number, QStringLiteral("пустое имя реквизита"));
        }
        CheckValue(number, key, value);
        if (state == betweenSections) {
            // Header keys may follow an account section; a document's key may not stray outside.
            target = &statement.Header;
        }
        // Only documents refuse a repeated key; in the header and in an account section the later
        // value replaces the earlier one.
        if (state == inDocument && target->contains(key)) {
            // Which of the two the bank meant cannot be told.
            throw EExchangeFormatError(
                number, QStringLiteral("реквизит «%1» повторен в документе со строки %2")
                            .arg(key)
                            .arg(sectionLine));
        }
        target->insert(key, value);
    };

    while (reader.Next(raw)) {
        any = true;
        if (reader.Lines() == 1 && raw.startsWith("\xEF\xBB\xBF")) {
            bom = true;
            raw.remove(0, 3);
        }
        if (decided) {
            handle(raw);
            continue;
        }
        const QByteArray trimmed = raw.trimmed();
        if (reader.Lines() == 1 && trimmed != FileTag.toLatin1()) {
            handle(raw);  // refuses it at once, whatever the rest holds
        }
        if (RawLineIsKey(trimmed, EncodingKey)) {
            encoding = EncodingOf(trimmed, reader.Lines(), bom);
            decided = true;
        } else if (RawLineIsKey(trimmed, DocumentStart) || RawLineIsKey(trimmed, AccountStart) ||
                   RawLineIsKey(trimmed, FileEnd)) {
            // A section or the file's end came before any encoding line, so the choice is made
            // now, and a Кодировка line met later no longer changes it.
            encoding = bom ? teUtf8 : teCp1251;
            decided = true;
        }
        pending.append(raw);
        if (decided) {
            for (const QByteArray& line : std::as_const(pending)) {
                handle(line);
            }
            pending.clear();
        }
    }
    if (!any) {
        throw EExchangeFormatError(1, QStringLiteral("файл пуст"));
    }
    // Still undecided when the input had no encoding line, section or end mark. The queued lines
    // are handled all the same, so a malformed one is reported by its own number before the
    // missing end mark is.
    encoding = decided ? encoding : (bom ? teUtf8 : teCp1251);
    for (const QByteArray& line : std::as_const(pending)) {
        handle(line);
    }
    if (state != afterEnd) {
        throw EExchangeFormatError(number + 1,
                                   QStringLiteral("файл оборван: нет «%1»").arg(FileEnd));
    }
    return statement;
}

TBankStatement ParseBankStatement(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<TStatementDocument> documents;
    // The callback copies each document, as the streamed one is cleared after the call. The vector
    // is moved into the result only once the whole read has succeeded.
    TBankStatement statement = StreamBankStatement(
        buffer, [&](const TStatementDocument& document) { documents.push_back(document); });
    statement.Documents = std::move(documents);
    return statement;
}

namespace {

// The size is compared before any byte is read. The limit holds for the two functions that take a
// path; a device or byte array passed in directly is not measured.
void OpenStatementFile(QFile& file) {
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("Не удалось прочитать файл «%1»: %2")
                            .arg(file.fileName(), file.errorString()));
    }
    if (file.size() > MaxStatementBytes) {
        throw Exception(QStringLiteral("Файл «%1» больше %2 МБ: выписка такого размера не читается")
                            .arg(file.fileName())
                            .arg(MaxStatementBytes / (1024 * 1024)));
    }
}

}  // namespace

TBankStatement StreamBankStatementFile(
    const QString& path, const std::function<void(const TStatementDocument&)>& document) {
    QFile file(path);
    OpenStatementFile(file);
    return StreamBankStatement(file, document);
}

TBankStatement ReadBankStatement(const QString& path) {
    std::vector<TStatementDocument> documents;
    TBankStatement statement = StreamBankStatementFile(
        path, [&](const TStatementDocument& document) { documents.push_back(document); });
    statement.Documents = std::move(documents);
    return statement;
}

}  // namespace platdoc
