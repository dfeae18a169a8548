/*
 * Reads the Bank of Russia's BIK directory, message ED807, from plain or zipped XML into
 * TBankEntry records. ParseBikDirectoryFile unpacks when needed, DecodedXml settles the encoding,
 * and ParseXml walks the elements once, filling the entry that is open and deciding whether the
 * file is a whole directory or a list of changes. TBankTable::Import depends on that `Changes`
 * flag to know whether unlisted banks are to be closed. A repeated BIK, an unknown change type or
 * bytes that disagree with the declaration stop the read with EExchangeFormatError.
 */
#include "BikDirectory.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include "Cp1251File.h"
#include "ExchangeFormatError.h"
#include "ZipArchive.h"

namespace platdoc {

namespace {

// Participant and account states the directory gives to entries that no longer work.
const QString DeletedParticipant = QStringLiteral("PSDL");
const QString DeletedAccount = QStringLiteral("ACDL");
const QString CorrespondentAccount = QStringLiteral("CRSA");
// The Bank of Russia's electronic messages live in namespaces under this one.
const QString CbrNamespace = QStringLiteral("urn:cbr-ru:ed:");
// How the whole directory names itself; any other reason or kind of information is a changes file.
const QStringList FullDirectoryReasons = {QStringLiteral("FCBD"), QStringLiteral("RQST")};
const QString FullInformation = QStringLiteral("FIRR");

// Joins type and name: "г" and "Москва" give "г. Москва". Without a type the name stands alone,
// and without a name the result is empty even if a type is given.
QString Settlement(const QXmlStreamAttributes& attributes) {
    const QString kind = attributes.value(QStringLiteral("Tnp")).toString().trimmed();
    const QString name = attributes.value(QStringLiteral("Nnp")).toString().trimmed();
    if (kind.isEmpty() || name.isEmpty()) {
        return name;
    }
    return kind + QStringLiteral(". ") + name;
}

// A missing attribute means that no change is stated. An unknown value throws instead of passing
// as bcNone, which would let Import apply the entry as an ordinary one.
TBankChange ChangeOf(QStringView type, qint64 line) {
    if (type.isEmpty()) {
        return bcNone;
    }
    if (type == QLatin1String("ADDD")) {
        return bcAdded;
    }
    if (type == QLatin1String("CHGD")) {
        return bcChanged;
    }
    if (type == QLatin1String("DLTD")) {
        return bcDeleted;
    }
    throw EExchangeFormatError(
        line, QStringLiteral("неизвестный вид изменения ChangeType «%1»").arg(type.toString()));
}

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line, although the text itself is not used.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool HasHighBytes(const QByteArray& bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return true;
        }
    }
    return false;
}

// The text of the XML: code page 1251 is decoded here, since Qt's XML reader does not know it;
// UTF-8 is checked here too, so that bytes disagreeing with the declaration are refused instead
// of read as other letters.
QString DecodedXml(const QByteArray& xml) {
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']*)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    QByteArray body = xml;
    // With the mark left on, the pattern, which is anchored to the start, would miss the
    // declaration.
    if (body.startsWith("\xEF\xBB\xBF")) {
        body.remove(0, 3);
    }
    // Latin-1 maps each byte to one character, so the ASCII declaration can be searched before the
    // encoding is known. Only the first 200 bytes are looked at.
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(body.left(200)));
    const QString declared = match.hasMatch() ? match.captured(1).toLower() : QString();
    if (declared == QLatin1String("windows-1251") || declared == QLatin1String("cp1251")) {
        // Pure ASCII is valid UTF-8 as well and reads the same either way, so high bytes are
        // required before refusing. Russian text in 1251 seldom passes as UTF-8: "Банк" is C1 E0
        // ED EA, and C1 cannot begin a UTF-8 character.
        if (HasHighBytes(body) && IsValidUtf8(body)) {
            throw EExchangeFormatError(
                1, QStringLiteral("файл объявлен в кодировке windows-1251, а записан в UTF-8: "
                                  "буквы были бы прочитаны неверно"));
        }
        return FromCp1251(body);
    }
    // No declaration counts as UTF-8, the default of XML.
    if (declared.isEmpty() || declared == QLatin1String("utf-8") ||
        declared == QLatin1String("utf8")) {
        if (!IsValidUtf8(body)) {
            throw EExchangeFormatError(
                1,
                QStringLiteral("файл %1 в кодировке UTF-8, а его байты не UTF-8 (возможно, "
                               "windows-1251)")
                    .arg(declared.isEmpty() ? QStringLiteral("без объявления кодировки должен быть")
                                            : QStringLiteral("объявлен")));
        }
        return QString::fromUtf8(body);
    }
    throw EExchangeFormatError(
        1, QStringLiteral("кодировка «%1» не поддерживается (нужна windows-1251 или UTF-8)")
               .arg(match.captured(1)));
}

// Pulls the XML token by token. `entry` and `account` hold the context: child elements count only
// while a BICDirectoryEntry is open, and an account's restrictions take the number of the Accounts
// element around them. Nothing is returned unless the whole file was read without error.
TBikDirectory ParseXml(const QByteArray& xml) {
    static const QRegularExpression bikPattern(QStringLiteral("^\\d{9}$"));
    QXmlStreamReader reader;
    reader.addData(DecodedXml(xml));

    TBikDirectory directory;
    std::vector<TBankEntry>& entries = directory.Entries;
    QSet<QString> seen;
    TBankEntry* entry = nullptr;
    QString account;  // the Accounts element being read, for its restrictions
    bool sawRoot = false;
    QString rootNamespace;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("BICDirectoryEntry")) {
            entry = nullptr;
            continue;
        }
        if (reader.isEndElement() && reader.name() == QLatin1String("Accounts")) {
            account.clear();
            continue;
        }
        if (!reader.isStartElement()) {
            continue;
        }
        const QStringView name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!sawRoot) {
            sawRoot = true;
            if (name != QLatin1String("ED807")) {
                throw EExchangeFormatError(
                    reader.lineNumber(),
                    QStringLiteral("это не справочник БИК (ED807), а «%1»").arg(name));
            }
            // Kept from the root as the measure for all later elements, which are skipped when
            // theirs differs. A file with no namespace at all therefore works like one under
            // CbrNamespace.
            rootNamespace = reader.namespaceUri().toString();
            if (!rootNamespace.isEmpty() && !rootNamespace.startsWith(CbrNamespace)) {
                throw EExchangeFormatError(
                    reader.lineNumber(),
                    QStringLiteral("ED807 в чужом пространстве имен «%1», а не Банка России")
                        .arg(rootNamespace));
            }
            const QString reason = attributes.value(QStringLiteral("CreationReason")).toString();
            const QString information = attributes.value(QStringLiteral("InfoTypeCode")).toString();
            // Either sign is enough: a reason other than FCBD or RQST, or an information code
            // other than FIRR. Missing attributes do not count, so a root with neither is taken as
            // the whole directory, unless an entry below carries a ChangeType.
            directory.Changes = (!reason.isEmpty() && !FullDirectoryReasons.contains(reason)) ||
                                (!information.isEmpty() && information != FullInformation);
        } else if (reader.namespaceUri() != rootNamespace) {
            // Elements of other namespaces are not the directory's.
            continue;
        } else if (name == QLatin1String("BICDirectoryEntry")) {
            const QString bik = attributes.value(QStringLiteral("BIC")).toString().trimmed();
            if (!bikPattern.match(bik).hasMatch()) {
                throw EExchangeFormatError(reader.lineNumber(),
                                           QStringLiteral("БИК «%1» не из девяти цифр").arg(bik));
            }
            // Import compares each entry with the rows stored before it began, so a repeated BIK
            // would be inserted or updated twice.
            if (seen.contains(bik)) {
                throw EExchangeFormatError(reader.lineNumber(),
                                           QStringLiteral("БИК %1 указан дважды").arg(bik));
            }
            seen.insert(bik);
            TBankEntry added;
            added.Bik = bik;
            added.Change =
                ChangeOf(attributes.value(QStringLiteral("ChangeType")), reader.lineNumber());
            directory.Changes = directory.Changes || added.Change != bcNone;
            entries.push_back(added);
            // push_back may move the vector's contents; the pointer is therefore taken anew after
            // each one and not kept from entry to entry.
            entry = &entries.back();
        } else if (entry && name == QLatin1String("ParticipantInfo")) {
            entry->Name = attributes.value(QStringLiteral("NameP")).toString().trimmed();
            entry->Settlement = Settlement(attributes);
            if (attributes.value(QStringLiteral("ParticipantStatus")) == DeletedParticipant) {
                entry->Active = false;
            }
        } else if (entry && name == QLatin1String("RstrList")) {
            // The empty account marks a restriction on the participant itself, which Warnings
            // reports whatever accounts are asked about. A missing or malformed date becomes a
            // null one.
            entry->Restrictions.push_back(
                {QString(), attributes.value(QStringLiteral("Rstr")).toString().trimmed(),
                 QDate::fromString(attributes.value(QStringLiteral("RstrDate")).toString(),
                                   Qt::ISODate)});
        } else if (entry && name == QLatin1String("Accounts")) {
            account = attributes.value(QStringLiteral("Account")).toString().trimmed();
            // The working correspondent account wins over a deleted one listed before it.
            const bool deleted =
                attributes.value(QStringLiteral("AccountStatus")) == DeletedAccount;
            // With accounts listed as deleted A, working B, deleted C the result is B: A fills the
            // empty field, B replaces it and C is turned away. Of two working ones the later
            // stays.
            if (attributes.value(QStringLiteral("RegulationAccountType")) == CorrespondentAccount &&
                (entry->CorrAccount.isEmpty() || !deleted)) {
                entry->CorrAccount = account;
            }
        } else if (entry && name == QLatin1String("AccRstrList")) {
            entry->Restrictions.push_back(
                {account, attributes.value(QStringLiteral("AccRstr")).toString().trimmed(),
                 QDate::fromString(attributes.value(QStringLiteral("AccRstrDate")).toString(),
                                   Qt::ISODate)});
        }
    }
    // A parse error also ends the loop, so it has to be told apart from a normal end here, before
    // the entries read so far are used.
    if (reader.hasError()) {
        throw EExchangeFormatError(reader.lineNumber(),
                                   QStringLiteral("ошибка XML: %1").arg(reader.errorString()));
    }
    if (!sawRoot) {
        throw EExchangeFormatError(1, QStringLiteral("файл пуст"));
    }
    if (entries.empty()) {
        // Taken as it stands, it would empty the directory.
        throw EExchangeFormatError(
            0, QStringLiteral("в справочнике БИК нет ни одного участника: справочник не изменен"));
    }
    return directory;
}

}  // namespace

QString TBankRestriction::Text() const {
    const QString since = Date.isValid()
                              ? QStringLiteral(" с ") + Date.toString(QStringLiteral("dd.MM.yyyy"))
                              : QString();
    return (Account.isEmpty() ? QString() : QStringLiteral("счет %1: ").arg(Account)) + Code +
           since;
}

// Findings about the bank itself are listed in any case; a restriction on one account only when
// that account is among `accounts`. An empty list means that nothing was found.
QStringList TBankEntry::Warnings(const QStringList& accounts) const {
    QStringList warnings;
    if (!Active) {
        warnings << QStringLiteral("банк с БИК %1 исключен из справочника БИК").arg(Bik);
    }
    for (const TBankRestriction& restriction : Restrictions) {
        const QString since =
            restriction.Date.isValid()
                ? QStringLiteral(" с ") + restriction.Date.toString(QStringLiteral("dd.MM.yyyy"))
                : QString();
        if (restriction.Account.isEmpty()) {
            // Filling all places in one arg() call keeps a percent sign in a value from being
            // taken as a place marker.
            warnings << QStringLiteral("на банк с БИК %1 наложено ограничение %2%3")
                            .arg(Bik, restriction.Code, since);
        } else if (accounts.contains(restriction.Account)) {
            warnings << QStringLiteral("на счет %1 в справочнике БИК наложено ограничение %2%3")
                            .arg(restriction.Account, restriction.Code, since);
        }
    }
    return warnings;
}

TBikDirectory ParseBikDirectoryFile(const QByteArray& bytes) {
    // The limit is handed on because a small archive can unpack to something far larger; the size
    // test in ReadBikDirectoryFile sees only the packed size.
    if (IsZipArchive(bytes)) {
        return ParseXml(SingleFileOfZip(bytes, QStringLiteral(".xml"), MaxBikDirectoryBytes));
    }
    return ParseXml(bytes);
}

TBikDirectory ReadBikDirectoryFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(
            QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, file.errorString()));
    }
    if (file.size() > MaxBikDirectoryBytes) {
        throw Exception(QStringLiteral("Файл «%1» больше %2 МБ: это не справочник БИК")
                            .arg(path)
                            .arg(MaxBikDirectoryBytes / (1024 * 1024)));
    }
    return ParseBikDirectoryFile(file.readAll());
}

// Drops the Changes flag, so the result no longer tells a whole directory from a changes file;
// Import needs what ParseBikDirectoryFile returns.
std::vector<TBankEntry> ParseBikDirectory(const QByteArray& xml) {
    return ParseBikDirectoryFile(xml).Entries;
}

std::vector<TBankEntry> ReadBikDirectory(const QString& path) {
    return ReadBikDirectoryFile(path).Entries;
}

}  // namespace platdoc
