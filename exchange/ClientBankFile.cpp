/*
 * Turns payment orders into the key=value text that a bank's client program imports.
 * BuildClientBankFile gathers the lines in a TLines, first the header, then a section per order
 * through AddDocument and AddParty, and encodes them at the end. Values pass through ExchangeValue
 * on their way in, so a line break inside one cannot start a new line of the file. Amounts go
 * through ExchangeAmount first, which throws rather than round. The build does not look for
 * characters the code page lacks: a caller asks the CharactersOutsideCp1251 functions about them
 * beforehand.
 */
#include "ClientBankFile.h"

#include <QRegularExpression>
#include <QStringList>
#include <set>

#include "Cp1251File.h"
#include "DecimalText.h"
#include "Exceptions.h"
#include "MoneyText.h"
#include "OutputWriter.h"

namespace platdoc {

namespace {

// Written in the header's Документ and at the head of each section, so the two agree.
const QString DocumentKind = QStringLiteral("Платежное поручение");

// A null or invalid date gives an empty text: Always then writes the bare key ("Дата="), while
// IfAny leaves the line out (СрокПлатежа).
QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Lines are kept without their ends; BuildClientBankFile adds those when it encodes them.
class TLines {
  public:
    // A key the order must carry: written even when empty, so the bank's client names it.
    void Always(const QString& key, const QString& value) {
        FLines.append(key + QLatin1Char('=') + ExchangeValue(value));
    }
    // A key written only when the order has a value for it.
    void IfAny(const QString& key, const QString& value) {
        // Tested after the clean-up, so a value of blanks or line breaks alone counts as empty
        // too.
        const QString text = ExchangeValue(value);
        if (!text.isEmpty()) {
            FLines.append(key + QLatin1Char('=') + text);
        }
    }
    // Takes the line as it is, without ExchangeValue, so it suits fixed texts and not values of an
    // order.
    void Line(const QString& line) { FLines.append(line); }
    const QStringList& Lines() const { return FLines; }

  private:
    QStringList FLines;
};

// The payer's or the recipient's keys under their prefix.
void AddParty(TLines& lines, const QString& prefix, const TExchangeParty& party) {
    lines.Always(prefix + QStringLiteral("Счет"), party.Account);
    lines.Always(prefix, party.Name);
    lines.Always(prefix + QStringLiteral("ИНН"), party.Inn);
    lines.IfAny(prefix + QStringLiteral("КПП"), party.Kpp);
    lines.Always(prefix + QStringLiteral("РасчСчет"), party.Account);
    // Trimmed before the search: a leading line break would otherwise be found at 0 and leave
    // Банк1 empty. For "ПАО Банк\r\nг. Москва" the break is at 8, so Банк1 gets "ПАО Банк" and
    // Банк2 the rest.
    const QString bank = party.BankName.trimmed();
    const qsizetype lineEnd = bank.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    lines.Always(prefix + QStringLiteral("Банк1"), lineEnd < 0 ? bank : bank.left(lineEnd));
    // The rest still begins with its line break; ExchangeValue strips it and joins further lines
    // with blanks.
    lines.IfAny(prefix + QStringLiteral("Банк2"), lineEnd < 0 ? QString() : bank.mid(lineEnd));
    lines.Always(prefix + QStringLiteral("БИК"), party.Bik);
    lines.Always(prefix + QStringLiteral("Корсчет"), party.CorrAccount);
}

// One section, from СекцияДокумент to КонецДокумента. An amount that ExchangeAmount refuses throws
// from here and ends the whole build, not just this section.
void AddDocument(TLines& lines, const TExchangeOrder& order) {
    lines.Line(QStringLiteral("СекцияДокумент=") + DocumentKind);
    lines.Always(QStringLiteral("Номер"), order.Number);
    lines.Always(QStringLiteral("Дата"), DateText(order.Date));
    lines.Always(QStringLiteral("Сумма"), ExchangeAmount(order.Amount));
    AddParty(lines, QStringLiteral("Плательщик"), order.Payer);
    AddParty(lines, QStringLiteral("Получатель"), order.Recipient);
    lines.IfAny(QStringLiteral("ВидПлатежа"), order.PaymentKind);
    lines.Always(QStringLiteral("ВидОплаты"), order.OperationKind);
    lines.IfAny(QStringLiteral("Код"), order.Code);
    lines.IfAny(QStringLiteral("СтатусСоставителя"), order.Status);
    lines.IfAny(QStringLiteral("ПоказательКБК"), order.Kbk);
    lines.IfAny(QStringLiteral("ОКАТО"), order.Oktmo);
    lines.IfAny(QStringLiteral("ПоказательОснования"), order.Basis);
    lines.IfAny(QStringLiteral("ПоказательПериода"), order.Period);
    lines.IfAny(QStringLiteral("ПоказательНомера"), order.DocNumber);
    lines.IfAny(QStringLiteral("ПоказательДаты"), order.DocDate);
    lines.IfAny(QStringLiteral("СрокПлатежа"), DateText(order.Term));
    lines.Always(QStringLiteral("Очередность"), order.Priority);
    lines.Always(QStringLiteral("НазначениеПлатежа"), order.Purpose);
    lines.Line(QStringLiteral("КонецДокумента"));
}

}  // namespace

// Reads the text, makes sure nothing below a kopeck would be lost, then sets two fraction digits:
// "100.5" and "100.500" both give "100.50", while "100.505" throws.
QString ExchangeAmount(const QString& decimalText) {
    // Any number of fraction digits is read, so that a value kept with more zeros than kopecks
    // still goes; digits beyond the kopecks must then be zeros.
    const TMoneyReading reading = ReadMoneyText(decimalText, {-1, false});
    if (!reading) {
        throw EConvertError(reading.Reason());
    }
    TDecimal value = reading.Value();
    if (value.Precision() > 2) {
        // Truncate changes its object, so a copy is cut and the full value stays for the
        // comparison. For "100.500" the cut value is equal; for "100.505" it is less, and the
        // amount is refused.
        TDecimal cut = value;
        cut.Truncate(2);
        if (CompareDecimalTexts(cut.AsText(), value.AsText()) != 0) {
            throw EConvertError(QStringLiteral("В сумме «%1» есть доли копейки").arg(decimalText));
        }
    }
    // Pads a short fraction or drops zeros; the check above has ruled out that a non-zero digit
    // goes here.
    value.SetPrecision(2);
    return value.AsText();
}

QString ExchangeValue(const QString& text) {
    // Blanks around the break are part of the match, so "оплата \r\n по счету" becomes "оплата по
    // счету" and several breaks in a row give one blank. Blanks inside a line stay as they are.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\r\n]+\\s*"));
    return QString(text).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

namespace {

// The order's texts with the captions of their fields, in the order of the form.
std::vector<std::pair<QString, QString>> CaptionedTexts(const TExchangeOrder& order) {
    // Date and Term are left out, since DateText makes digits and points of them. A text field
    // added to TExchangeOrder and written by AddDocument belongs here too, or its lost characters
    // go unreported.
    return {{QStringLiteral("Номер"), order.Number},
            {QStringLiteral("Сумма"), order.Amount},
            {QStringLiteral("Счет плательщика"), order.Payer.Account},
            {QStringLiteral("Плательщик"), order.Payer.Name},
            {QStringLiteral("ИНН плательщика"), order.Payer.Inn},
            {QStringLiteral("КПП плательщика"), order.Payer.Kpp},
            {QStringLiteral("Банк плательщика"), order.Payer.BankName},
            {QStringLiteral("БИК банка плательщика"), order.Payer.Bik},
            {QStringLiteral("Счет банка плательщика"), order.Payer.CorrAccount},
            {QStringLiteral("Счет получателя"), order.Recipient.Account},
            {QStringLiteral("Получатель"), order.Recipient.Name},
            {QStringLiteral("ИНН получателя"), order.Recipient.Inn},
            {QStringLiteral("КПП получателя"), order.Recipient.Kpp},
            {QStringLiteral("Банк получателя"), order.Recipient.BankName},
            {QStringLiteral("БИК банка получателя"), order.Recipient.Bik},
            {QStringLiteral("Счет банка получателя"), order.Recipient.CorrAccount},
            {QStringLiteral("Вид платежа"), order.PaymentKind},
            {QStringLiteral("Вид операции"), order.OperationKind},
            {QStringLiteral("Код (УИН)"), order.Code},
            {QStringLiteral("Статус составителя (101)"), order.Status},
            {QStringLiteral("КБК (104)"), order.Kbk},
            {QStringLiteral("ОКТМО (105)"), order.Oktmo},
            {QStringLiteral("Основание платежа (106)"), order.Basis},
            {QStringLiteral("Налоговый период (107)"), order.Period},
            {QStringLiteral("Номер документа (108)"), order.DocNumber},
            {QStringLiteral("Дата документа (109)"), order.DocDate},
            {QStringLiteral("Очередность платежа"), order.Priority},
            {QStringLiteral("Назначение платежа"), order.Purpose}};
}

}  // namespace

QString CharactersOutsideCp1251(const TExchangeOrder& order) {
    QStringList texts;
    for (const auto& field : CaptionedTexts(order)) {
        texts << field.second;
    }
    // The overload for a plain text. The fields go to it as one text, so a character met in
    // several of them is reported once; the line feed between them exists in the code page and
    // adds nothing to the result.
    return platdoc::CharactersOutsideCp1251(texts.join(QLatin1Char('\n')));
}

std::vector<TLostCharacters> CharactersOutsideCp1251ByField(const TExchangeOrder& order) {
    std::vector<TLostCharacters> fields;
    for (const auto& [caption, text] : CaptionedTexts(order)) {
        // Asked for each field apart, so a character that stands in two fields is reported under
        // both.
        const QString lost = platdoc::CharactersOutsideCp1251(text);
        if (!lost.isEmpty()) {
            fields.push_back({caption, lost});
        }
    }
    return fields;
}

// Without orders the result is still a complete file: the header, no sections and КонецФайла.
QByteArray BuildClientBankFile(const TExchangeHeader& header,
                               const std::vector<TExchangeOrder>& orders) {
    TLines lines;
    lines.Line(QStringLiteral("1CClientBankExchange"));
    lines.Always(QStringLiteral("ВерсияФормата"), QStringLiteral("1.03"));
    // Names the encoding that ToCp1251 produces below; the two must change together.
    lines.Always(QStringLiteral("Кодировка"), QStringLiteral("Windows"));
    lines.Always(QStringLiteral("Отправитель"), header.Sender);
    // In the header this key names the receiving program; inside a document section the same key
    // is the payee's name.
    lines.Always(QStringLiteral("Получатель"), header.Receiver);
    lines.Always(QStringLiteral("ДатаСоздания"), DateText(header.Created.date()));
    lines.Always(QStringLiteral("ВремяСоздания"),
                 header.Created.time().toString(QStringLiteral("HH:mm:ss")));
    lines.Always(QStringLiteral("ДатаНачала"), DateText(header.From));
    lines.Always(QStringLiteral("ДатаКонца"), DateText(header.To));
    // Every payer account once, in the order of first appearance.
    std::set<QString> accounts;
    for (const TExchangeOrder& order : orders) {
        // insert() tells whether the account is new: payers A, B, A give two lines, A and B. The
        // lines are written in this loop because the set itself is sorted by text.
        if (accounts.insert(order.Payer.Account).second) {
            lines.Always(QStringLiteral("РасчСчет"), order.Payer.Account);
        }
    }
    lines.Always(QStringLiteral("Документ"), DocumentKind);
    for (const TExchangeOrder& order : orders) {
        AddDocument(lines, order);
    }
    lines.Line(QStringLiteral("КонецФайла"));

    QByteArray bytes;
    for (const QString& line : lines.Lines()) {
        // Encoded line by line, with the line end added as raw bytes; the last line gets one as
        // well.
        bytes += ToCp1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

void WriteClientBankFile(const QString& path, const TExchangeHeader& header,
                         const std::vector<TExchangeOrder>& orders) {
    // Built whole first: an amount that cannot be written stops the run before the file opens.
    WriteOutputFileOrThrow(path, BuildClientBankFile(header, orders));
}

}  // namespace platdoc
