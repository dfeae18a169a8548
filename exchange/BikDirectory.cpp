/*
 * Reads the BIK directory from XML into a flat list of banks, in the order of the file.
 * ParseBikDirectory streams through the elements: a directory entry opens a bank, and the
 * participant and account elements inside it fill that bank in. OpenReader comes first, since text
 * in code page 1251 has to be decoded before parsing. An error raises an exception instead of
 * returning the banks read so far.
 */
#include "BikDirectory.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include "Cp1251File.h"
#include "ExchangeFormatError.h"

namespace platdoc {

namespace {

// Participant and account states the directory gives to entries that no longer work.
const QString DeletedParticipant = QStringLiteral("PSDL");
const QString DeletedAccount = QStringLiteral("ACDL");
const QString CorrespondentAccount = QStringLiteral("CRSA");

// Joins the kind and name of a place: "г" and "Москва" give "г. Москва". Without a kind the name
// stands alone, and without a name the result is empty even if a kind is given.
QString Settlement(const QXmlStreamAttributes& attributes) {
    const QString kind = attributes.value(QStringLiteral("Tnp")).toString().trimmed();
    const QString name = attributes.value(QStringLiteral("Nnp")).toString().trimmed();
    if (kind.isEmpty() || name.isEmpty()) {
        return name;
    }
    return kind + QStringLiteral(". ") + name;
}

// The directory is published in code page 1251, which Qt's XML reader does not decode itself:
// such a file is handed over as text, its declaration then describing what was already decoded.
QXmlStreamReader* OpenReader(QXmlStreamReader& reader, const QByteArray& xml, QString& decoded) {
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](windows-1251|cp1251)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the first 200 bytes are searched for the declaration. Latin-1 maps every byte to one
    // character, so this works before the real encoding is known. Files with another declaration,
    // or none, go to the reader as bytes and it picks the encoding.
    if (declaration.match(QString::fromLatin1(xml.left(200))).hasMatch()) {
        decoded = FromCp1251(xml);
        reader.addData(decoded);
    } else {
        reader.addData(xml);
    }
    return &reader;
}

}  // namespace

std::vector<TBankEntry> ParseBikDirectory(const QByteArray& xml) {
    static const QRegularExpression bikPattern(QStringLiteral("^\\d{9}$"));
    QXmlStreamReader reader;
    QString decoded;
    OpenReader(reader, xml, decoded);

    std::vector<TBankEntry> entries;
    QSet<QString> seen;
    // The bank being filled, or null outside a directory entry, so that stray participant or
    // account elements are ignored. It points into the vector, whose growth can move the elements,
    // and is therefore set again after each push_back.
    TBankEntry* entry = nullptr;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("BICDirectoryEntry")) {
            entry = nullptr;
            continue;
        }
        if (!reader.isStartElement()) {
            continue;
        }
        const QStringView name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        // The first element decides whether this is the right kind of document; a different root
        // stops the reading before any bank is taken.
        if (!sawRoot) {
            sawRoot = true;
            if (name != QLatin1String("ED807")) {
                throw EExchangeFormatError(
                    reader.lineNumber(),
                    QStringLiteral("это не справочник БИК (ED807), а «%1»").arg(name));
            }
        } else if (name == QLatin1String("BICDirectoryEntry")) {
            const QString bik = attributes.value(QStringLiteral("BIC")).toString().trimmed();
            if (!bikPattern.match(bik).hasMatch()) {
                throw EExchangeFormatError(reader.lineNumber(),
                                           QStringLiteral("БИК «%1» не из девяти цифр").arg(bik));
            }
            // A repeated BIK is refused rather than merged, so each BIK in the result is unique.
            if (seen.contains(bik)) {
                throw EExchangeFormatError(reader.lineNumber(),
                                           QStringLiteral("БИК %1 указан дважды").arg(bik));
            }
            seen.insert(bik);
            // A bank counts as active until its participant status says otherwise.
            entries.push_back({bik, {}, {}, {}, true});
            entry = &entries.back();
        } else if (entry && name == QLatin1String("ParticipantInfo")) {
            entry->Name = attributes.value(QStringLiteral("NameP")).toString().trimmed();
            entry->Settlement = Settlement(attributes);
            if (attributes.value(QStringLiteral("ParticipantStatus")) == DeletedParticipant) {
                entry->Active = false;
            }
        } else if (entry && name == QLatin1String("Accounts")) {
            // The working correspondent account wins over a deleted one listed before it.
            const bool deleted =
                attributes.value(QStringLiteral("AccountStatus")) == DeletedAccount;
            // A deleted account is taken only while no other is known, so a bank with nothing else
            // still shows it. A working account replaces whatever was there: deleted A then
            // working B gives B, and so does the reverse order. Of several working accounts the
            // last one stays.
            if (attributes.value(QStringLiteral("RegulationAccountType")) == CorrespondentAccount &&
                (entry->CorrAccount.isEmpty() || !deleted)) {
                entry->CorrAccount =
                    attributes.value(QStringLiteral("Account")).toString().trimmed();
            }
        }
    }
    // The loop also ends when the XML is malformed, so the error has to be looked for here;
    // otherwise a broken file would pass as a shorter directory.
    if (reader.hasError()) {
        throw EExchangeFormatError(reader.lineNumber(),
                                   QStringLiteral("ошибка XML: %1").arg(reader.errorString()));
    }
    if (!sawRoot) {
        throw EExchangeFormatError(1, QStringLiteral("файл пуст"));
    }
    return entries;
}

std::vector<TBankEntry> ReadBikDirectory(const QString& path) {
    QFile file(path);
    // Failure to open the file is reported with its path and the system's reason, before any
    // parsing.
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(
            QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, file.errorString()));
    }
    return ParseBikDirectory(file.readAll());
}

}  // namespace platdoc
