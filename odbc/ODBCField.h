#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

#include "DateTime.h"

class QIODevice;

namespace platdoc {

class TODBCStatement;

// The description of one result column, filled while the statement describes its result.
struct TODBCColumnInfo {
    bool Visible = true;
    bool Nullable = false;
    bool AutoIncrement = false;
    bool CaseSensitive = false;
    bool Money = false;
    bool Searchable = false;
    bool Unsigned = false;
    bool Updatable = false;
    int ColumnNo = 0;  // 1-based
    std::int16_t SQLType = 0;
    std::int16_t Scale = 0;
    std::int32_t DisplayWidth = 0;
    std::int32_t ColumnLength = 0;  // SQL_COLUMN_LENGTH
    std::int32_t Precision = 0;
    QString FieldName;
    QString DisplayLabel;
    QString OwnerName;
    QString QualifierName;
    QString TableName;
};

// One result column of a statement. Every value operation reads the entry of the owner's
// current row (its RowIndex) in the column-wise bound buffers the field owns.
class TODBCField {
  public:
    explicit TODBCField(const TODBCColumnInfo& info);
    virtual ~TODBCField();
    TODBCField(const TODBCField&) = delete;
    TODBCField& operator=(const TODBCField&) = delete;

    // Operations a class does not implement raise EAbstractError.
    virtual QVariant GetAsVariant() const;
    virtual void SetAsVariant(const QVariant& value);
    virtual QString GetAsString() const;
    virtual void SetAsString(const QString& text);
    virtual std::int32_t GetAsInteger() const;
    virtual void SetAsInteger(std::int32_t value);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);
    virtual bool IsNull() const;
    virtual std::int16_t CType() const;  // the C type the column is bound with
    virtual std::int16_t SQLType() const { return FSQLType; }
    // Writes the current value's bytes and moves the stream back to its start.
    virtual void SaveToStream(QIODevice& stream) const;
    // Bytes per row of the bound buffer; 0 for a column read with SQLGetData.
    virtual std::int32_t BufferSize() const { return 0; }

    QVariant AsVariant() const { return GetAsVariant(); }
    void SetAsVariantValue(const QVariant& value) { SetAsVariant(value); }
    QString AsString() const { return GetAsString(); }
    std::int32_t AsInteger() const { return GetAsInteger(); }
    bool AsBoolean() const { return GetAsBoolean(); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }

    // A change of visibility makes the linked controls repaint (the owner's Refresh()).
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool AutoIncrement() const { return FAutoIncrement; }
    bool CaseSensitive() const { return FCaseSensitive; }
    bool Money() const { return FMoney; }
    bool Searchable() const { return FSearchable; }
    bool Unsigned() const { return FUnsigned; }
    bool Updatable() const { return FUpdatable; }
    int ColumnNo() const { return FColumnNo; }
    std::int32_t DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(std::int32_t value) { FDisplayWidth = value; }
    std::int32_t ColumnLength() const { return FColumnLength; }
    const QString& FieldName() const { return FFieldName; }
    const QString& DisplayLabel() const { return FDisplayLabel; }
    void SetDisplayLabel(const QString& value) { FDisplayLabel = value; }
    const QString& OwnerName() const { return FOwnerName; }
    const QString& QualifierName() const { return FQualifierName; }
    const QString& TableName() const { return FTableName; }
    const QString& NullText() const { return FNullText; }
    void SetNullText(const QString& value) { FNullText = value; }

    TODBCStatement* Statement() const { return FStatement; }
    void SetStatement(TODBCStatement* statement) { FStatement = statement; }

    // Buffers for RowSetSize rows, allocated by the statement when it binds the column.
    void AllocateBuffers(int rowSetSize);
    void FreeBuffers();
    bool Bound() const { return FData != nullptr; }
    void* Data() const { return FData.get(); }
    // Length indicators (SQLLEN entries), one per row.
    std::int64_t* Indicators() const { return FIndicators.get(); }

  protected:
    int CurrentRow() const;
    // The current row's slot of BufferSize() bytes.
    char* CurrentSlot() const { return FData.get() + std::size_t(CurrentRow()) * FSlotSize; }
    std::int64_t CurrentIndicator() const { return FIndicators[CurrentRow()]; }
    char* SlotAt(int row) const { return FData.get() + std::size_t(row) * FSlotSize; }

  private:
    bool FVisible;
    bool FAutoIncrement;
    bool FCaseSensitive;
    bool FMoney;
    bool FSearchable;
    bool FUnsigned;
    bool FUpdatable;
    int FColumnNo;
    std::int16_t FSQLType;
    std::int32_t FDisplayWidth;
    std::int32_t FColumnLength;
    QString FFieldName;
    QString FDisplayLabel;
    QString FOwnerName;
    QString FQualifierName;
    QString FTableName;
    QString FNullText;
    std::unique_ptr<char[]> FData;
    std::int32_t FSlotSize = 0;  // BufferSize() when the buffers were allocated
    std::unique_ptr<std::int64_t[]> FIndicators;
    TODBCStatement* FStatement = nullptr;  // not owned
};

// TINYINT, SMALLINT and INTEGER columns: one 32-bit integer per row.
class TODBCIntegerField : public TODBCField {
  public:
    using TODBCField::TODBCField;
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant& value) override;
    QString GetAsString() const override;
    void SetAsString(const QString& text) override;
    std::int32_t GetAsInteger() const override;
    void SetAsInteger(std::int32_t value) override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
    std::int16_t CType() const override;
    std::int32_t BufferSize() const override { return 4; }

  private:
    std::int32_t& Value() const { return *reinterpret_cast<std::int32_t*>(CurrentSlot()); }
};

// Character data and every type without a class of its own (exact numbers arrive as text).
// The buffer holds ColumnLength characters in UTF-8, the databases' encoding.
class TODBCStringField : public TODBCField {
  public:
    using TODBCField::TODBCField;
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant& value) override;
    QString GetAsString() const override;
    // Stores at most ColumnLength characters.
    void SetAsString(const QString& text) override;
    // Raises EConvertError when the text is no integer.
    std::int32_t GetAsInteger() const override;
    void SetAsInteger(std::int32_t value) override;
    // True when the first character's code is above that of "0".
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override;
    std::int16_t CType() const override;
    std::int32_t BufferSize() const override;

  private:
    // A NUMERIC or DECIMAL text with "." as its decimal point.
    static QString NumberText(QString text);
    static bool IsExactNumber(std::int16_t sqlType);
    bool FNumber = IsExactNumber(TODBCField::SQLType());
};

// FLOAT, REAL and DOUBLE columns: one double per row.
class TODBCFloatField : public TODBCField {
  public:
    using TODBCField::TODBCField;
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant& value) override;
    // Up to 15 significant digits with the process's decimal separator.
    QString GetAsString() const override;
    std::int32_t GetAsInteger() const override;  // rounded to nearest
    // True exactly when GetAsInteger() is 0, as the program has always read it.
    bool GetAsBoolean() const override;
    bool IsNull() const override { return TODBCField::IsNull(); }
    std::int16_t CType() const override;
    std::int32_t BufferSize() const override { return 8; }

  private:
    double Value() const { return *reinterpret_cast<const double*>(CurrentSlot()); }
};

// DATE, TIME and TIMESTAMP columns.
class TODBCDateTimeField : public TODBCField {
  public:
    explicit TODBCDateTimeField(const TODBCColumnInfo& info);
    QVariant GetAsVariant() const override;  // the day count
    void SetAsVariant(const QVariant& value) override;
    // NullText for NULL and for the day count 0 exactly.
    QString GetAsString() const override;
    TDateTime GetAsDateTime() const override;
    std::int16_t CType() const override;
    std::int32_t BufferSize() const override;

    // The program's date notation ("dd/mm/yyyy") or a time format, fixed at creation.
    const QString& DisplayFormat() const { return FDisplayFormat; }

  private:
    QString FDisplayFormat;
};

// BIT columns: one byte per row.
class TODBCBooleanField : public TODBCField {
  public:
    using TODBCField::TODBCField;
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant& value) override;
    QString GetAsString() const override;
    bool GetAsBoolean() const override;
    std::int16_t CType() const override;
    std::int32_t BufferSize() const override { return 1; }

    const QString& TrueText() const { return FTrueText; }
    void SetTrueText(const QString& value) { FTrueText = value; }
    const QString& FalseText() const { return FFalseText; }
    void SetFalseText(const QString& value) { FFalseText = value; }

  private:
    QString FTrueText;
    QString FFalseText;
};

// Long text bound with a fixed number of bytes per row; longer values are cut to it.
class TODBCMemoField : public TODBCField {
  public:
    TODBCMemoField(const TODBCColumnInfo& info, std::int32_t textBufferSize);
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant& value) override;
    QString GetAsString() const override;
    bool IsNull() const override { return TODBCField::IsNull(); }
    void SaveToStream(QIODevice& stream) const override;
    std::int32_t BufferSize() const override { return FTextBufferSize; }

    std::int32_t TextBufferSize() const { return FTextBufferSize; }

  private:
    QByteArray Bytes() const;
    std::int32_t FTextBufferSize;
};

// Binary and (on request) long-text columns, unbound: read from the current row in 512-byte
// chunks with SQLGetData.
class TODBCBlobField : public TODBCField {
  public:
    using TODBCField::TODBCField;
    QVariant GetAsVariant() const override;
    void SetAsVariant(const QVariant& value) override;
    // The bytes up to the first NUL, as UTF-8 text.
    QString GetAsString() const override;
    bool IsNull() const override;
    void SaveToStream(QIODevice& stream) const override;

    // The whole value of the current row.
    QByteArray ReadBytes() const;

  private:
    void ReadChunks(QIODevice& stream) const;
};

// The field class for a described column: chosen by its SQL type; long text becomes a memo of
// bufSizeForText bytes, or a blob when readTextAsBlob is set.
std::unique_ptr<TODBCField> CreateODBCField(const TODBCColumnInfo& info, bool readTextAsBlob,
                                            std::int32_t bufSizeForText, TODBCStatement* statement);

}  // namespace platdoc
