#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

class QIODevice;
class QObject;

namespace platdoc {

// A parameter the caller describes itself: bound as given (the caller keeps value and length).
struct TODBCParam {
    std::int16_t CType = 0;
    void* Value = nullptr;
    std::int32_t BufferLength = 0;
    std::int64_t LengthIndicator = 0;  // SQLLEN
};

// One argument of TODBCStatement::ExecWithParams, bound to the next "?" marker by its kind.
class TODBCArg {
  public:
    enum Kind {
        akInteger,
        akBoolean,
        akChar,
        akFloat,
        akDate,       // a day count bound as a date, whatever the marker is described as
        akTimestamp,  // a day count with its time of day bound as a timestamp
        akString,
        akPointer,  // another argument, bound in its place
        akStream,   // sent at execution from the stream's content
        akParam,
        akNull,
        akUnsupported,  // objects, wide characters, non-null variants: "Parameter error"
    };

    TODBCArg(std::int32_t value) : FKind(akInteger), FInteger(value) {}
    TODBCArg(bool value) : FKind(akBoolean), FBoolean(value) {}
    TODBCArg(char value) : FKind(akChar), FChar(value) {}
    TODBCArg(double value) : FKind(akFloat), FFloat(value) {}
    TODBCArg(const QString& value) : FKind(akString), FString(value) {}
    TODBCArg(const char* value) : FKind(akString), FString(QString::fromUtf8(value)) {}
    TODBCArg(const TODBCArg* value) : FKind(akPointer), FPointer(value) {}
    TODBCArg(QIODevice* value) : FKind(akStream), FStream(value) {}
    TODBCArg(TODBCParam* value) : FKind(akParam), FParam(value) {}
    // A null variant binds NULL; any other variant is unsupported.
    TODBCArg(const QVariant& value) : FKind(value.isNull() ? akNull : akUnsupported) {}
    TODBCArg(QChar) : FKind(akUnsupported) {}
    TODBCArg(QObject*) : FKind(akUnsupported) {}

    static TODBCArg Null() { return TODBCArg(QVariant()); }
    static TODBCArg Date(double dayCount) { return TODBCArg(akDate, dayCount); }
    static TODBCArg Timestamp(double dayCount) { return TODBCArg(akTimestamp, dayCount); }

    Kind ArgKind() const { return FKind; }
    std::int32_t Integer() const { return FInteger; }
    bool Boolean() const { return FBoolean; }
    char Char() const { return FChar; }
    double Float() const { return FFloat; }
    const QString& String() const { return FString; }
    const TODBCArg* Pointer() const { return FPointer; }
    QIODevice* Stream() const { return FStream; }
    TODBCParam* Param() const { return FParam; }

  private:
    TODBCArg(Kind kind, double value) : FKind(kind), FFloat(value) {}

    Kind FKind;
    std::int32_t FInteger = 0;
    bool FBoolean = false;
    char FChar = 0;
    double FFloat = 0;
    QString FString;
    const TODBCArg* FPointer = nullptr;
    QIODevice* FStream = nullptr;
    TODBCParam* FParam = nullptr;
};

}  // namespace platdoc
