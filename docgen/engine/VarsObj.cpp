/*
 * Stores query columns as lists of text values, looks up variables and queries by name, and
 * converts dates between text and TDateTime. A query takes its row count from its first output
 * column, so the count holds for the other columns only if they are filled in step with it.
 * Parsing splits the text into a date and an optional time, converts each and adds them. The date
 * separator and the order of day, month and year are read from ProcessSettings on each call, so a
 * change there alters both what is accepted and what is written.
 */
#include "VarsObj.h"

#include <QRegularExpression>
#include <algorithm>

#include "Diagnostics.h"
#include "Exceptions.h"
#include "ProcessSettings.h"

namespace platdoc {

// While sharing is on, a repeated value is appended as a copy of the QString already in the set.
// Implicit sharing then lets equal cells use one character buffer instead of one each.
void TColumnAppender::Append(const QString& value) {
    if (FSharing) {
        const auto seen = FSeen.constFind(value);
        if (seen != FSeen.cend()) {
            FVar->Values << *seen;
        } else {
            FSeen.insert(value);
            FVar->Values << value;
        }
        // Looked at now and then: a column of mostly different values keeps no set of them.
        constexpr int kLook = 4096;
        // When the count reaches 4096, more than 2048 distinct strings end the sharing for good;
        // with 2048 or fewer it goes on until the next look at 8192. Assigning an empty set
        // releases the strings' extra references, while the values already in the column stay.
        if (++FAppended % kLook == 0 && FSeen.size() > FAppended / 2) {
            FSharing = false;
            FSeen = QSet<QString>();
        }
        return;
    }
    FVar->Values << value;
}

TVarList::~TVarList() {
    Clear();
}

int TVarList::Add(TVar* item) {
    FItems.push_back(item);
    return Count() - 1;
}

// An index out of range is clamped: a negative one inserts at the front, one past the end appends.
void TVarList::Insert(int index, TVar* item) {
    FItems.insert(FItems.begin() + std::clamp(index, 0, Count()), item);
}

int TVarList::IndexOf(const TVar* item) const {
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Deletes the items only when the list owns them, so an owned item must not be in a second owning
// list or be deleted elsewhere.
void TVarList::Clear() {
    if (FOwnsItems) {
        for (TVar* item : FItems) {
            delete item;
        }
    }
    FItems.clear();
}

// The match is exact, case and spaces included, and the first of several equal names wins.
// FindQuery, by contrast, trims both names.
TVar* TVarList::Find(const QString& name) const {
    for (TVar* item : FItems) {
        if (item->Name == name) {
            return item;
        }
    }
    return nullptr;
}

// The warning does not replace the result: a missing name still returns null, which the caller has
// to handle.
TVar* TVarList::FindByName(const QString& name, TDiagnostics* diagnostics) const {
    TVar* found = Find(name);
    if (found == nullptr && diagnostics) {
        diagnostics->Warning(QStringLiteral("Не найдено поле \"") + name + QStringLiteral("\" !"));
    }
    return found;
}

int TQue::RowCount() const {
    if (OutVars.Count() == 0) {
        throw Exception(QStringLiteral("Запрос \"") + Name +
                        QStringLiteral("\" не имеет выходных переменных"));
    }
    return static_cast<int>(OutVars[0]->Values.size());
}

TQue* FindQuery(const TQueList& queries, const QString& name) {
    const QString wanted = name.trimmed();
    for (const auto& query : queries) {
        if (query->Name.trimmed() == wanted) {
            return query.get();
        }
    }
    return nullptr;
}

namespace {

// The order of day, month and year in the process short date format.
struct DateOrder {
    int Day, Month, Year;  // positions 0..2
};

DateOrder ShortDateOrder() {
    const QString format = ProcessSettings::Instance().ShortDateFormat().toLower();
    const int d = format.indexOf(QLatin1Char('d'));
    const int m = format.indexOf(QLatin1Char('m'));
    const int y = format.indexOf(QLatin1Char('y'));
    if (d < 0 || m < 0 || y < 0) {
        return {0, 1, 2};
    }
    // A letter's rank is the number of letters that stand before it. For "yyyy-mm-dd" the
    // positions are y 0, m 5, d 8, giving Year 0, Month 1, Day 2.
    auto rank = [&](int pos) { return int(pos > d) + int(pos > m) + int(pos > y); };
    return {rank(d), rank(m), rank(y)};
}

// Takes the count of digits typed, not the value, so "0024" stays year 24. With 2025 as the
// current year, 75 gives 2075, while 76 gives 2076, beyond the limit, and becomes 1976.
int ExpandYear(int year, int digits) {
    if (digits > 2) {
        return year;
    }
    // Two-digit years fall in the 50 years around the current one, as the runtime's default.
    const int current = QDate::currentDate().year();
    int result = (current / 100) * 100 + year;
    if (result > current + 50) {
        result -= 100;
    } else if (result <= current - 50) {
        result += 100;
    }
    return result;
}

bool ParseTime(const QString& text, TDateTime* time) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,6}))?)?$"));
    const auto match = re.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    const int second = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // The digits are a decimal fraction, so they are padded on the right and cut to three: "5"
    // becomes 500, "25" becomes 250 and "123456" becomes 123.
    const int msec = match.captured(4).isEmpty()
                         ? 0
                         : (match.captured(4) + QStringLiteral("00")).left(3).toInt();
    if (hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    *time = EncodeTime(hour, minute, second, msec);
    return true;
}

bool ParseDatePart(const QString& text, TDateTime* date) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    // Tried before the process format, so a four-digit year in front is read as year-month-day
    // whatever the settings. A text of this shape with an impossible date fails here without a
    // second try.
    const auto isoMatch = iso.match(text);
    if (isoMatch.hasMatch()) {
        return TryEncodeDate(isoMatch.captured(1).toInt(), isoMatch.captured(2).toInt(),
                             isoMatch.captured(3).toInt(), date);
    }
    const QStringList parts = text.split(ProcessSettings::Instance().DateSeparator());
    if (parts.size() != 3) {
        return false;
    }
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // toInt would accept a sign, so signs are refused separately.
        if (!ok || parts[i].isEmpty() || parts[i].size() > 4 || parts[i].startsWith('-') ||
            parts[i].startsWith('+')) {
            return false;
        }
    }
    const DateOrder order = ShortDateOrder();
    const int year = ExpandYear(numbers[order.Year], parts[order.Year].size());
    return TryEncodeDate(year, numbers[order.Month], numbers[order.Day], date);
}

}  // namespace

bool TryStrToDateTimeValue(const QString& text, TDateTime* value) {
    const QString trimmed = text.trimmed();
    const int split = trimmed.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = split < 0 ? trimmed : trimmed.left(split);
    const QString timePart = split < 0 ? QString() : trimmed.mid(split + 1).trimmed();
    TDateTime date = 0;
    TDateTime time = 0;
    // The date is required but the time is not: a date alone means midnight, and "14:30" alone
    // fails. The output is written only after both parts succeed.
    if (!ParseDatePart(datePart, &date) || (!timePart.isEmpty() && !ParseTime(timePart, &time))) {
        return false;
    }
    *value = date + time;
    return true;
}

TDateTime StrToDateTimeValue(const QString& text) {
    TDateTime value = 0;
    if (!TryStrToDateTimeValue(text, &value)) {
        throw EConvertError(QStringLiteral("'") + text + QStringLiteral("' - неверная дата"));
    }
    return value;
}

namespace {

// Handles the format in runs of one letter, ignoring case. With "." as the separator, 5 March 2024
// in "d/m/yy" gives "5.3.24"; three or more y give a four-digit year, and longer runs of d or m
// still give two-digit numbers, not names.
QString FormatDate(TDateTime value, const QString& format) {
    const QDate date = QDateFromDateTime(value);
    const QChar separator = ProcessSettings::Instance().DateSeparator();
    QString result;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c) {
            ++run;
        }
        if (c == QLatin1Char('d')) {
            result += QString::number(date.day()).rightJustified(run >= 2 ? 2 : 1, '0');
        } else if (c == QLatin1Char('m')) {
            result += QString::number(date.month()).rightJustified(run >= 2 ? 2 : 1, '0');
        } else if (c == QLatin1Char('y')) {
            result += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, '0')
                               : QString::number(date.year()).rightJustified(4, '0');
        } else if (c == QLatin1Char('/')) {
            result += QString(run, separator);
        } else {
            result += format.mid(i, run);
        }
        i += run;
    }
    return result;
}

}  // namespace

// The slashes stand for the process date separator, so the result contains that character rather
// than a fixed "/".
QString FormatDateDdMmYyyy(TDateTime value) {
    return FormatDate(value, QStringLiteral("dd/mm/yyyy"));
}

QString FormatShortDate(TDateTime value) {
    return FormatDate(value, ProcessSettings::Instance().ShortDateFormat());
}

}  // namespace platdoc
