/*
 * Turns the columns of an ODBC result into typed values and picks the field class for each SQL
 * type. The statement has a bound field allocate buffers for a whole row set, the driver fills
 * them, and the accessors then decode the slot at the statement's current row index. CType(),
 * BufferSize() and the decoding in each class describe the same memory layout and have to change
 * together. Blob fields own no buffers and read the current row through SQLGetData, a path that
 * text fields also take when a value outgrows its slot.
 */
#include "ODBCField.h"

#include <sql.h>
#include <sqlext.h>

#include <QBuffer>
#include <QLocale>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>

#include "Exceptions.h"
#include "ODBCStmt.h"
#include "ProcessSettings.h"

namespace platdoc {

// The indicator arrays are declared as std::int64_t but serve as SQLLEN entries. With a 32-bit
// SQLLEN the entries would have a different stride and each row after the first would read the
// wrong length, so such a build stops here.
static_assert(sizeof(SQLLEN) == sizeof(std::int64_t), "length indicators are 64-bit SQLLEN");

namespace {

constexpr int BlobChunkSize = 512;
// UTF-8 needs at most this many bytes for one character of a column's declared length.
constexpr int MaxUtf8BytesPerChar = 4;

// UTF-8 bytes without an incomplete sequence at the end (a value cut by its buffer).
QString FromCutUtf8(const char* data, int size) {
    // Only a last byte of 0x80 or above can belong to an unfinished sequence, so empty and
    // ASCII-ended values skip the search below.
    if (size == 0 || static_cast<unsigned char>(data[size - 1]) < 0x80) {
        return QString::fromUtf8(data, size);  // ends in a whole (ASCII) character
    }
    // Steps back over the continuation bytes (10xxxxxx) to find the byte that leads the last
    // sequence. At most four are passed, which bounds the search on data that is not valid UTF-8.
    int end = size;
    int back = 0;
    while (end - back > 0 && back < 4 &&
           (static_cast<unsigned char>(data[end - back - 1]) & 0xC0) == 0x80) {
        ++back;
    }
    if (end - back > 0) {
        const auto lead = static_cast<unsigned char>(data[end - back - 1]);
        // The lead byte's high bits give the full length of its sequence. A byte that is no
        // multi-byte lead keeps need at 1, and nothing is removed.
        int need = 1;
        if ((lead & 0xE0) == 0xC0) {
            need = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            need = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            need = 4;
        }
        // The lead and its continuation bytes make back + 1 bytes present. For "€" (E2 82 AC) cut
        // to E2 82, back is 1 and need is 3, so both bytes go; with all three present, 3 > 3 is
        // false and the character stays.
        if (need > back + 1) {
            end -= back + 1;
        }
    }
    return QString::fromUtf8(data, end);
}

// Reads the current row's column with SQLGetData in chunks of `cType` data until its end. A
// character chunk ends in a NUL of its own, so it carries one byte less.
void ReadColumnChunks(TODBCStatement& statement, int column, SQLSMALLINT cType, QIODevice& stream) {
    TODBCStatement::GetDataScope scope(statement);
    // Character chunks hold 511 bytes of text and their NUL, binary chunks 512 bytes. Writing the
    // NUL as well would scatter zero bytes through a long text.
    const SQLLEN room = cType == SQL_C_CHAR ? BlobChunkSize - 1 : BlobChunkSize;
    char buffer[BlobChunkSize];
    for (;;) {
        SQLLEN indicator = 0;
        // Each call continues where the previous one stopped, and the indicator gives the length
        // that was left before the call. A text of 1200 bytes reports 1200, 689 and 178, which
        // writes 511, 511 and 178 bytes; the next call returns SQL_NO_DATA and ends the loop.
        const TODBCReturn rc =
            statement.CheckResult(SQLGetData(statement.StatementHandle(), SQLUSMALLINT(column),
                                             cType, buffer, BlobChunkSize, &indicator));
        if (rc == SQL_NO_DATA || (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)) {
            break;
        }
        // SQL_NO_TOTAL is negative and means that the driver cannot tell the remaining length, so
        // the chunk is taken as full. Otherwise the indicator may exceed what the buffer received
        // and is limited to room.
        if (indicator > 0 || indicator == SQL_NO_TOTAL) {
            stream.write(buffer,
                         indicator == SQL_NO_TOTAL ? room : std::min<SQLLEN>(indicator, room));
        }
        // The remaining negative indicator is SQL_NULL_DATA: a NULL has no bytes, so the stream
        // stays as it was.
        if (indicator < 0 && indicator != SQL_NO_TOTAL) {
            break;
        }
    }
}

// Formats a day count with the program's notation: d dd m mm yy yyyy h hh n nn s ss, "/" the
// process's date separator; other characters stand for themselves.
QString FormatProgramDateTime(const QString& format, TDateTime value) {
    // Works on runs of the same letter, compared without case: "dd/mm/yyyy" splits into dd, /, mm,
    // / and yyyy. With "/" as the process's separator, 5 March 2024 gives "05/03/2024", while
    // "d.m.yy" gives "5.3.24". Minutes need "n", because "m" is the month in every position.
    const QDateTime moment = QDateTimeFromDateTime(value);
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString result;
    int i = 0;
    while (i < format.size()) {
        const QChar ch = format.at(i).toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == ch) {
            ++run;
        }
        auto number = [&](int v, int width) {
            result += QString::number(v).rightJustified(width, QLatin1Char('0'));
        };
        // Two or more letters pad to two digits. The width is a minimum, so a single "d" still
        // prints 15 in full.
        const int width = run >= 2 ? 2 : 1;
        if (ch == QLatin1Char('d')) {
            number(date.day(), width);
        } else if (ch == QLatin1Char('m')) {
            number(date.month(), width);
        } else if (ch == QLatin1Char('y')) {
            if (run >= 3) {
                number(date.year(), 4);
            } else {
                number(date.year() % 100, 2);
            }
        } else if (ch == QLatin1Char('h')) {
            number(time.hour(), width);
        } else if (ch == QLatin1Char('n')) {
            number(time.minute(), width);
        } else if (ch == QLatin1Char('s')) {
            number(time.second(), width);
        } else if (ch == QLatin1Char('/')) {
            result += QString(run, ProcessSettings::Instance().DateSeparator());
        } else {
            // Copied from the format itself and not from ch, which has been lowered, so literal
            // letters keep their case.
            result += format.mid(i, run);
        }
        i += run;
    }
    return result;
}

// The system's short time format in the program's notation (minutes are "n").
QString ShortTimeFormat() {
    // Keeps only hours, minutes, seconds and the ":" or "." between them. "HH:mm" becomes "hh:nn",
    // and "h:mm AP" becomes "h:nn", which FormatProgramDateTime prints on the 24-hour clock.
    // Spaces and AM/PM marks are dropped, since they would otherwise be printed as literals.
    QString result;
    for (const QChar ch : QLocale::system().timeFormat(QLocale::ShortFormat)) {
        if (ch == QLatin1Char('H') || ch == QLatin1Char('h')) {
            result += QLatin1Char('h');
        } else if (ch == QLatin1Char('m')) {
            result += QLatin1Char('n');
        } else if (ch == QLatin1Char('s') || ch == QLatin1Char(':') || ch == QLatin1Char('.')) {
            result += ch;
        }
    }
    return result.isEmpty() ? QStringLiteral("hh:nn") : result;
}

// Delphi-style general float text: 15 significant digits, exponent as "E+n"-less "E20".
QString GeneralFloatText(double value) {
    // Qt writes the exponent with a sign and at least two digits; both the plus sign and the
    // leading zeros are removed. 1e20 goes from "1e+20" to "1E20", and 1.5e-7 from "1.5e-07" to
    // "1.5E-7".
    QString text = QString::number(value, 'g', 15);
    const int e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, exponent.startsWith(QLatin1Char('+')) || negative ? 1 : 0);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) {
            exponent.remove(0, 1);
        }
        text =
            mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    // Comes last, because QString::number writes "." whatever the locale is. With "," as the
    // separator, 1.5 reads "1,5".
    const QChar separator = ProcessSettings::Instance().DecimalSeparator();
    if (separator != QLatin1Char('.')) {
        text.replace(QLatin1Char('.'), separator);
    }
    return text;
}

}  // namespace

// ---- TODBCField -------------------------------------------------------------------------------

TODBCField::TODBCField(const TODBCColumnInfo& info)
    : FVisible(info.Visible),
      FAutoIncrement(info.AutoIncrement),
      FCaseSensitive(info.CaseSensitive),
      FMoney(info.Money),
      FSearchable(info.Searchable),
      FUnsigned(info.Unsigned),
      FUpdatable(info.Updatable),
      FColumnNo(info.ColumnNo),
      FSQLType(info.SQLType),
      FDisplayWidth(info.DisplayWidth),
      FColumnLength(info.ColumnLength),
      FFieldName(info.FieldName),
      FDisplayLabel(info.DisplayLabel),
      FOwnerName(info.OwnerName),
      FQualifierName(info.QualifierName),
      FTableName(info.TableName) {}

TODBCField::~TODBCField() = default;

QVariant TODBCField::GetAsVariant() const {
    throw EAbstractError();
}
void TODBCField::SetAsVariant(const QVariant&) {
    throw EAbstractError();
}
QString TODBCField::GetAsString() const {
    throw EAbstractError();
}
void TODBCField::SetAsString(const QString&) {
    throw EAbstractError();
}
std::int32_t TODBCField::GetAsInteger() const {
    throw EAbstractError();
}
void TODBCField::SetAsInteger(std::int32_t) {
    throw EAbstractError();
}
bool TODBCField::GetAsBoolean() const {
    throw EAbstractError();
}
void TODBCField::SetAsBoolean(bool) {
    throw EAbstractError();
}
// The base accessors have no conversions to fall back on. Only TODBCDateTimeField overrides this
// one, so AsDateTime() on a text or number field raises even if its value looks like a date.
TDateTime TODBCField::GetAsDateTime() const {
    throw EAbstractError();
}
void TODBCField::SetAsDateTime(TDateTime) {
    throw EAbstractError();
}
void TODBCField::SaveToStream(QIODevice&) const {
    throw EAbstractError();
}

// An unbound field has no indicators and answers false here, which is why TODBCBlobField asks the
// driver instead.
bool TODBCField::IsNull() const {
    return FIndicators && CurrentIndicator() == SQL_NULL_DATA;
}

// The memo and blob classes inherit this. A memo's slot therefore holds raw bytes without a
// closing NUL, and its length has to come from the indicator.
std::int16_t TODBCField::CType() const {
    return SQL_C_BINARY;
}

// Setting the same value again causes no refresh. A field without a statement just stores the
// flag.
void TODBCField::SetVisible(bool value) {
    if (value == FVisible) {
        return;
    }
    FVisible = value;
    if (FStatement) {
        FStatement->Refresh();
    }
}

// Lays the rows out one after another, each BufferSize() bytes wide. A string column of length 10
// takes 41 bytes per row, so 20 rows need 820 bytes and row 3 starts at byte 123. A size of 0
// leaves the field unbound. New buffers have new addresses, so pointers taken earlier from Data()
// or Indicators() no longer hold.
void TODBCField::AllocateBuffers(int rowSetSize) {
    const std::int32_t size = BufferSize();
    if (size <= 0) {
        return;
    }
    FData = std::make_unique<char[]>(std::size_t(size) * rowSetSize);
    // Kept apart from BufferSize() so that slot addresses follow the stride the memory was
    // allocated with.
    FSlotSize = size;
    FIndicators = std::make_unique<std::int64_t[]>(rowSetSize);
    // Rows the driver never fills read as NULL rather than as stale memory.
    std::fill(FIndicators.get(), FIndicators.get() + rowSetSize, SQL_NULL_DATA);
}

// Afterwards Bound() is false and CurrentSlot() is a null pointer, so bound values may not be read
// or set until AllocateBuffers() has run again.
void TODBCField::FreeBuffers() {
    FData.reset();
    FSlotSize = 0;
    FIndicators.reset();
}

// The index is not checked against the allocated row count; the statement has to keep it below the
// rowSetSize given to AllocateBuffers().
int TODBCField::CurrentRow() const {
    return FStatement ? FStatement->RowIndex() : 0;
}

// ---- TODBCIntegerField ------------------------------------------------------------------------

QVariant TODBCIntegerField::GetAsVariant() const {
    return QVariant(GetAsInteger());
}

// An invalid variant leaves the stored number alone, whereas a valid one that does not convert
// stores 0.
void TODBCIntegerField::SetAsVariant(const QVariant& value) {
    if (!value.isValid()) {
        return;
    }
    SetAsInteger(value.toInt());
}

QString TODBCIntegerField::GetAsString() const {
    return IsNull() ? NullText() : QString::number(Value());
}

// Text that is not wholly an integer stores 0 and raises nothing: "12" gives 12, "12a" gives 0.
void TODBCIntegerField::SetAsString(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    SetAsInteger(ok ? value : 0);
}

// NULL and a stored 0 look the same here; IsNull() tells them apart.
std::int32_t TODBCIntegerField::GetAsInteger() const {
    return IsNull() ? 0 : Value();
}

void TODBCIntegerField::SetAsInteger(std::int32_t value) {
    Value() = value;
}

bool TODBCIntegerField::GetAsBoolean() const {
    return !IsNull() && Value() != 0;
}

void TODBCIntegerField::SetAsBoolean(bool value) {
    SetAsInteger(value ? 1 : 0);
}

// Both C types take four bytes per row, in line with BufferSize().
std::int16_t TODBCIntegerField::CType() const {
    return Unsigned() ? SQL_C_ULONG : SQL_C_SLONG;
}

// ---- TODBCStringField -------------------------------------------------------------------------

QVariant TODBCStringField::GetAsVariant() const {
    return QVariant(GetAsString());
}

// An invalid variant stores an empty text, not a NULL.
void TODBCStringField::SetAsVariant(const QVariant& value) {
    SetAsString(value.isValid() ? value.toString() : QString());
}

QString TODBCStringField::GetAsString() const {
    // IsNull(), with the current row looked up once: this runs for every cell read.
    const int row = CurrentRow();
    const std::int64_t length = Indicators() ? Indicators()[row] : 0;
    if (length == SQL_NULL_DATA) {
        return NullText();
    }
    const char* slot = SlotAt(row);
    // The slot's last byte is for the NUL. A column of length 3 has a 13-byte slot and a limit of
    // 12, so an indicator of 20 shows that the slot holds only the beginning of the value.
    const int limit = BufferSize() - 1;
    // SQLite does not hold a text to its declared width, so a longer one is cut by the buffer
    // (01004); the rest is read from the row itself. Pinned by the long-text field test.
    if ((length > limit || length == SQL_NO_TOTAL) && Statement()) {
        QBuffer whole;
        whole.open(QIODevice::ReadWrite);
        ReadColumnChunks(*Statement(), ColumnNo(), SQL_C_CHAR, whole);
        const QString text = QString::fromUtf8(whole.data());
        return FNumber ? NumberText(text) : text;
    }
    // Looks for the NUL only within the slot. FromCutUtf8 matters when a longer value cannot be
    // read again for lack of a statement, since the cut may then fall inside a character.
    const auto bytes = static_cast<int>(strnlen(slot, std::size_t(limit)));
    return FNumber ? NumberText(FromCutUtf8(slot, bytes)) : FromCutUtf8(slot, bytes);
}

// The column length counts UTF-16 units and the slot counts bytes. The NUL is needed because
// GetAsString() searches for it, and the new indicator both records the byte count and ends a
// former NULL state.
void TODBCStringField::SetAsString(const QString& text) {
    QByteArray bytes = text.left(std::max(ColumnLength(), 0)).toUtf8();
    bytes.truncate(BufferSize() - 1);
    char* slot = CurrentSlot();
    std::memcpy(slot, bytes.constData(), std::size_t(bytes.size()));
    slot[bytes.size()] = '\0';
    Indicators()[CurrentRow()] = bytes.size();
}

// Decides, once per field through FNumber, whether texts pass through NumberText(). An ordinary
// character column holding "1,5" must keep its comma.
bool TODBCStringField::IsExactNumber(std::int16_t sqlType) {
    return sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL;
}

QString TODBCStringField::NumberText(QString text) {
    // psqlODBC writes NUMERIC values with the C library's LC_NUMERIC decimal point ("," under
    // ru_RU); everything that reads a number text expects "." (the list-over-PostgreSQL test).
    if (text.contains(QLatin1Char('.'))) {
        return text;
    }
    // Read at each call, so a later change of the C locale is followed. Under a comma locale "1,5"
    // becomes "1.5".
    const char point = *std::localeconv()->decimal_point;
    if (point != '.') {
        text.replace(QLatin1Char(point), QLatin1Char('.'));
    }
    return text;
}

// NULL arrives as NullText(), so with the default empty text it raises as well, unlike the integer
// field, which gives 0. "12.0" also raises.
std::int32_t TODBCStringField::GetAsInteger() const {
    const QString text = GetAsString();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' не является целым числом").arg(text));
    }
    return value;
}

void TODBCStringField::SetAsInteger(std::int32_t value) {
    SetAsString(QString::number(value));
}

// "1" and "t" are true; "0", an empty text and "-1" are false, as "-" sorts below "0". For NULL
// the answer depends on NullText().
bool TODBCStringField::GetAsBoolean() const {
    const QString text = GetAsString();
    return !text.isEmpty() && text.at(0) > QLatin1Char('0');
}

void TODBCStringField::SetAsBoolean(bool value) {
    SetAsString(value ? QStringLiteral("1") : QStringLiteral("0"));
}

std::int16_t TODBCStringField::CType() const {
    return SQL_C_CHAR;
}

// Length 10 gives 10 * 4 + 1 = 41 bytes. A negative length counts as 0 and leaves one byte for the
// NUL.
std::int32_t TODBCStringField::BufferSize() const {
    return std::max(ColumnLength(), 0) * MaxUtf8BytesPerChar + 1;
}

// ---- TODBCFloatField --------------------------------------------------------------------------

QVariant TODBCFloatField::GetAsVariant() const {
    // NULL comes back as a valid integer variant 0, not as an invalid variant.
    return IsNull() ? QVariant(0) : QVariant(Value());
}

void TODBCFloatField::SetAsVariant(const QVariant& value) {
    *reinterpret_cast<double*>(CurrentSlot()) = value.toDouble();
}

QString TODBCFloatField::GetAsString() const {
    return IsNull() ? NullText() : GeneralFloatText(Value());
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t TODBCFloatField::GetAsInteger() const {
    return IsNull() ? 0 : static_cast<std::int32_t>(std::lround(Value()));
}

bool TODBCFloatField::GetAsBoolean() const {
    return GetAsInteger() == 0;
}

std::int16_t TODBCFloatField::CType() const {
    return SQL_C_DOUBLE;
}

// ---- TODBCDateTimeField -----------------------------------------------------------------------

TODBCDateTimeField::TODBCDateTimeField(const TODBCColumnInfo& info)
    : TODBCField(info),
      FDisplayFormat(info.SQLType == SQL_TIME ? ShortTimeFormat()
                                              : ProcessSettings::Instance().ShortDateFormat()) {}

QVariant TODBCDateTimeField::GetAsVariant() const {
    return QVariant(GetAsDateTime());
}

// Assignments are accepted and ignored, so the slot keeps what the driver put there.
void TODBCDateTimeField::SetAsVariant(const QVariant&) {}

// GetAsDateTime() returns 0.0 for NULL, so one comparison covers both cases.
QString TODBCDateTimeField::GetAsString() const {
    const TDateTime value = GetAsDateTime();
    if (value == 0.0) {
        return NullText();
    }
    const QString text = FormatProgramDateTime(FDisplayFormat, value);
    return text.isEmpty() ? NullText() : text;
}

TDateTime TODBCDateTimeField::GetAsDateTime() const {
    if (IsNull()) {
        return 0.0;
    }
    const char* slot = CurrentSlot();
    // The qualified call reads the described type directly, past any override of SQLType(),
    // because that type determines which struct lies in the slot.
    switch (TODBCField::SQLType()) {
        case SQL_TIME: {
            const auto* t = reinterpret_cast<const TIME_STRUCT*>(slot);
            return EncodeTime(t->hour, t->minute, t->second, 0);
        }
        // The fraction is in nanoseconds, and dividing by 1000000 leaves whole milliseconds:
        // 123456789 gives 123.
        case SQL_TIMESTAMP: {
            const auto* ts = reinterpret_cast<const TIMESTAMP_STRUCT*>(slot);
            const TDateTime date = EncodeDate(ts->year, ts->month, ts->day);
            const TDateTime time =
                EncodeTime(ts->hour, ts->minute, ts->second, int(ts->fraction / 1000000));
            // The time moves the count away from zero on both sides. For day -2 at 06:00 the
            // result is -2.25 and not -1.75, so the part after the point remains the time of day.
            return date >= 0 ? date + time : date - time;
        }
        default: {
            const auto* d = reinterpret_cast<const DATE_STRUCT*>(slot);
            return EncodeDate(d->year, d->month, d->day);
        }
    }
}

std::int16_t TODBCDateTimeField::CType() const {
    switch (TODBCField::SQLType()) {
        case SQL_TIME:
            return SQL_C_TIME;
        case SQL_TIMESTAMP:
            return SQL_C_TIMESTAMP;
        default:
            return SQL_C_DATE;
    }
}

// A timestamp has six 16-bit parts and a 32-bit fraction, 16 bytes together; a date or a time has
// three 16-bit parts, 6 bytes.
std::int32_t TODBCDateTimeField::BufferSize() const {
    return TODBCField::SQLType() == SQL_TIMESTAMP ? 16 : 6;
}

// ---- TODBCBooleanField ------------------------------------------------------------------------

QVariant TODBCBooleanField::GetAsVariant() const {
    return QVariant(GetAsBoolean());
}

void TODBCBooleanField::SetAsVariant(const QVariant&) {}

// Both texts start out empty, so true and false read as empty strings until SetTrueText() and
// SetFalseText() are called.
QString TODBCBooleanField::GetAsString() const {
    if (IsNull()) {
        return NullText();
    }
    return GetAsBoolean() ? FTrueText : FFalseText;
}

bool TODBCBooleanField::GetAsBoolean() const {
    return !IsNull() && *CurrentSlot() != 0;
}

std::int16_t TODBCBooleanField::CType() const {
    return SQL_C_BIT;
}

// ---- TODBCMemoField ---------------------------------------------------------------------------

TODBCMemoField::TODBCMemoField(const TODBCColumnInfo& info, std::int32_t textBufferSize)
    : TODBCField(info), FTextBufferSize(textBufferSize) {}

// With a 1000-byte buffer, an indicator of 300 gives 300 bytes and one of 2500 gives 1000. The
// limit keeps the copy inside this row's slot.
QByteArray TODBCMemoField::Bytes() const {
    if (IsNull()) {
        return QByteArray();
    }
    std::int64_t length = CurrentIndicator();
    // SQL_NO_TOTAL or a longer value than the buffer: the buffer is full.
    if (length < 0 || length > FTextBufferSize) {
        length = FTextBufferSize;
    }
    return QByteArray(CurrentSlot(), int(length));
}

// The buffer may end in the middle of a character, which is then dropped. NULL gives an empty text
// here, not NullText().
QString TODBCMemoField::GetAsString() const {
    const QByteArray bytes = Bytes();
    return FromCutUtf8(bytes.constData(), bytes.size());
}

QVariant TODBCMemoField::GetAsVariant() const {
    return QVariant(GetAsString());
}

void TODBCMemoField::SetAsVariant(const QVariant&) {}

// Writes the decoded text, so a character cut by the buffer does not reach the stream. The stream
// has to be seekable for the return to its start.
void TODBCMemoField::SaveToStream(QIODevice& stream) const {
    stream.write(GetAsString().toUtf8());
    stream.seek(0);
}

// ---- TODBCBlobField ---------------------------------------------------------------------------

bool TODBCBlobField::IsNull() const {
    // Asks for zero bytes, as only the indicator is of interest. The field needs a statement
    // positioned on a row, since there is no buffered copy to consult.
    TODBCStatement* statement = Statement();
    TODBCStatement::GetDataScope scope(*statement);
    char dummy = 0;
    SQLLEN indicator = 0;
    SQLGetData(statement->StatementHandle(), SQLUSMALLINT(ColumnNo()), SQL_C_BINARY, &dummy, 0,
               &indicator);
    return indicator == SQL_NULL_DATA;
}

void TODBCBlobField::ReadChunks(QIODevice& stream) const {
    // Long text is read as character data: psqlODBC puts a NUL over the last byte of a text
    // value read in binary chunks.
    ReadColumnChunks(*Statement(), ColumnNo(),
                     SQLType() == SQL_LONGVARCHAR ? SQL_C_CHAR : SQL_C_BINARY, stream);
}

void TODBCBlobField::SaveToStream(QIODevice& stream) const {
    ReadChunks(stream);
    stream.seek(0);
}

// Nothing is cached: each call goes back to the driver, so a caller that needs the bytes twice
// should keep them.
QByteArray TODBCBlobField::ReadBytes() const {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ReadChunks(buffer);
    return buffer.data();
}

// Without a NUL the whole value is taken; "ab", NUL, "cd" gives "ab". NULL gives an empty text.
QString TODBCBlobField::GetAsString() const {
    const QByteArray bytes = ReadBytes();
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), nul < 0 ? bytes.size() : nul);
}

QVariant TODBCBlobField::GetAsVariant() const {
    return QVariant(GetAsString());
}

void TODBCBlobField::SetAsVariant(const QVariant&) {}

// ---- factory ----------------------------------------------------------------------------------

std::unique_ptr<TODBCField> CreateODBCField(const TODBCColumnInfo& info, bool readTextAsBlob,
                                            std::int32_t bufSizeForText,
                                            TODBCStatement* statement) {
    std::unique_ptr<TODBCField> field;
    switch (info.SQLType) {
        case SQL_TINYINT:
        case SQL_INTEGER:
        case SQL_SMALLINT:
            field = std::make_unique<TODBCIntegerField>(info);
            break;
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            field = std::make_unique<TODBCFloatField>(info);
            break;
        // These are the ODBC 2 type codes. SQL_TYPE_DATE and its relatives have other numbers and
        // would take the default branch.
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
            field = std::make_unique<TODBCDateTimeField>(info);
            break;
        case SQL_BIT:
            field = std::make_unique<TODBCBooleanField>(info);
            break;
        case SQL_LONGVARCHAR:
            if (readTextAsBlob) {
                field = std::make_unique<TODBCBlobField>(info);
            } else {
                field = std::make_unique<TODBCMemoField>(info, bufSizeForText);
            }
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            field = std::make_unique<TODBCBlobField>(info);
            break;
        // Besides character types this takes SQL_NUMERIC, SQL_DECIMAL and SQL_BIGINT, whose digits
        // survive as text where a double or a 32-bit integer could lose some.
        default:
            field = std::make_unique<TODBCStringField>(info);
            break;
    }
    // The field keeps a plain pointer, so the statement must outlive its use of it. Buffers are
    // still missing at this point; a bound column gets them from AllocateBuffers().
    field->SetStatement(statement);
    return field;
}

}  // namespace platdoc
