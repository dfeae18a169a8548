#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "DateTime.h"
#include "MemoryStream.h"
#include "ZOLControls.h"

namespace platdoc {

// Value kind codes, fixed by each value class.
enum TZOLKind : std::uint8_t {
    zkString = 0,
    zkInteger = 1,
    zkDateTime = 2,
    zkBoolean = 3,
    zkDecimal = 4,
    zkBlob = 5,
};

// One column of one table row held in memory: the current value, the value last read from or
// written to the database (the stored value), and an optional bound control kept in step.
class TZOLType {
  public:
    virtual ~TZOLType() = default;
    TZOLType(const TZOLType&) = delete;
    TZOLType& operator=(const TZOLType&) = delete;

    TZOLKind Kind() const { return FKind; }
    // Set by SetValue with a different value; cleared by Revert and Accept.
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    bool IsKey() const { return FIsKey; }
    void SetIsKey(bool isKey) { FIsKey = isKey; }
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name) { FFieldName = name; }
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& name) { FTableName = name; }

    // Back to the stored value when modified; a bound control is rewritten in every case.
    virtual void Revert() = 0;
    // The current value (after taking a bound control's content over) differs from the stored one.
    virtual bool IsChanged() = 0;
    // Stored value := current value, Modified := false.
    virtual void Accept() = 0;
    // Takes a bound control's content over when it differs from the current value, as reading
    // the value does. An integer control whose text is no integer raises EConvertError.
    virtual void TakeOverControl() = 0;

  protected:
    explicit TZOLType(TZOLKind kind) : FKind(kind) {}

  private:
    TZOLKind FKind;
    bool FModified = false;
    bool FIsKey = false;
    QString FFieldName;
    QString FTableName;
};

// The common behaviour of the single-valued kinds; ControlT is the control interface bound.
template <typename T, TZOLKind K, typename ControlT>
class TZOLValue : public TZOLType {
  public:
    ControlT* Control() const { return FControl; }
    // Not owned; the control must outlive the binding (or be unbound with nullptr).
    void SetControl(ControlT* control) { FControl = control; }

    const T& GetValue() {
        TakeOverControl();
        return FValue;
    }
    // The value without consulting the control.
    const T& Value() const { return FValue; }
    const T& OldValue() const { return FOldValue; }

    void SetValue(const T& value) {
        if (!(value == FValue)) {
            SetModified(true);
            FValue = value;
        }
        WriteControl();
    }
    void Revert() override {
        if (Modified()) {
            FValue = FOldValue;
            SetModified(false);
        }
        WriteControlOnRevert();
    }
    bool IsChanged() override {
        TakeOverControl();
        return !(FValue == FOldValue);
    }
    void Accept() override {
        FOldValue = FValue;
        SetModified(false);
    }
    void TakeOverControl() override {}

  protected:
    TZOLValue() : TZOLType(K), FValue(), FOldValue() {}
    virtual void WriteControl() {}
    virtual void WriteControlOnRevert() { WriteControl(); }

  private:
    T FValue;
    T FOldValue;
    ControlT* FControl = nullptr;
};

// Kind 0: a string compared exactly and case-sensitively; bound to a text edit's Text.
class TZOLString : public TZOLValue<QString, zkString, IZOLTextControl> {
  public:
    TZOLString() = default;
    // Drops every NUL character: no database text holds one, and a statement carrying it is
    // cut short there. The bound control shows the value without them.
    void SetValue(const QString& value);
    void TakeOverControl() override;

  protected:
    void WriteControl() override;
};

// Kind 1: a 32-bit integer; bound to any control's Text read and written as a decimal integer.
class TZOLInteger : public TZOLValue<std::int32_t, zkInteger, IZOLTextControl> {
  public:
    TZOLInteger() = default;
    void TakeOverControl() override;

  protected:
    void WriteControl() override;
};

// Kind 2: a day count compared exactly; 0 is the zero date. Bound to a date edit's Value.
class TZOLDateTime : public TZOLValue<TDateTime, zkDateTime, IZOLDateControl> {
  public:
    TZOLDateTime() = default;
    // Refuses a date after 31/12/9999 (or before 01/01/0001) with EConvertError: it would be
    // written but could not be read back.
    void SetValue(const TDateTime& value);
    void TakeOverControl() override;

  protected:
    void WriteControl() override;
};

// Kind 3: a flag; never bound to a control.
class TZOLBoolean : public TZOLValue<bool, zkBoolean, IZOLTextControl> {
  public:
    TZOLBoolean() = default;
};

// Kind 4: a decimal text with "." as decimal point, compared as text (so "1234.5" differs from
// "1234.50"). Bound to a decimal or currency edit's Value.
class TZOLDecimal : public TZOLValue<QString, zkDecimal, IZOLDecimalControl> {
  public:
    TZOLDecimal() = default;
    void TakeOverControl() override;

  protected:
    void WriteControl() override;
    // The edit parses its Text into the same value.
    void WriteControlOnRevert() override;
};

// Kind 5: a byte stream; bound to an image control's bitmap.
class TZOLBlob : public TZOLType {
  public:
    TZOLBlob() : TZOLType(zkBlob) {}

    IZOLImageControl* Control() const { return FControl; }
    void SetControl(IZOLImageControl* control) { FControl = control; }

    TMemoryStream& GetValue() {
        TakeOverControl();
        return FValue;
    }
    TMemoryStream& Value() { return FValue; }
    TMemoryStream& OldValue() { return FOldValue; }

    void Revert() override;
    bool IsChanged() override;
    void Accept() override;
    void TakeOverControl() override;

    // Reloads a bound image from the current bytes.
    void WriteControl();

  private:
    TMemoryStream FValue;
    TMemoryStream FOldValue;
    IZOLImageControl* FControl = nullptr;
};

// Equal sizes and equal bytes. Both streams are left positioned after their last byte.
bool StreamsEqual(TMemoryStream& a, TMemoryStream& b);
// Replaces the blob's bytes by the whole stream when they differ (Modified := true, value
// rewound to 0); a bound image reloads its bitmap in every case.
void SetBlob(TZOLBlob& blob, TMemoryStream& stream);
// A new stream holding a copy of the blob's bytes, positioned at 0; the blob is left at 0.
std::unique_ptr<TMemoryStream> BlobSnapshot(TZOLBlob& blob);

// The standard conversion of a control text to a 32-bit integer; raises EConvertError.
std::int32_t StrToInt(const QString& text);

}  // namespace platdoc
