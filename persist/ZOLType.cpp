#include "ZOLType.h"

#include "Exceptions.h"

namespace platdoc {

std::int32_t StrToInt(const QString& text) {
    bool ok = false;
    // Surrounding blanks are allowed: " 12 " gives 12. An empty text, "12a" or a number beyond 32
    // bits such as 3000000000 throws.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' не является допустимым целым числом").arg(text));
    }
    return value;
}

void TZOLString::SetValue(const QString& value) {
    if (value.contains(QChar(0))) {
        QString stripped = value;
        stripped.remove(QChar(0));
        TZOLValue::SetValue(stripped);
        return;
    }
    TZOLValue::SetValue(value);
}

void TZOLString::TakeOverControl() {
    if (Control() && Control()->Text() != Value()) {
        SetValue(Control()->Text());
    }
}

void TZOLString::WriteControl() {
    if (Control()) {
        Control()->SetText(Value());
    }
}

void TZOLInteger::TakeOverControl() {
    if (Control()) {
        const std::int32_t controlValue = StrToInt(Control()->Text());
        // Compared as numbers, so "007" against 7 changes nothing and leaves the text as typed.
        if (controlValue != Value()) {
            SetValue(controlValue);
        }
    }
}

void TZOLInteger::WriteControl() {
    if (Control()) {
        Control()->SetText(QString::number(Value()));
    }
}

void TZOLDateTime::SetValue(const TDateTime& value) {
    // Checked before anything is stored, so a refused date leaves value and control untouched.
    // Dates taken from the control pass through here as well.
    CheckDateRange(value);
    TZOLValue::SetValue(value);
}

void TZOLDateTime::TakeOverControl() {
    if (Control() && Control()->Value() != Value()) {
        SetValue(Control()->Value());
    }
}

void TZOLDateTime::WriteControl() {
    if (Control()) {
        Control()->SetValue(Value());
    }
}

void TZOLDecimal::TakeOverControl() {
    if (Control() && Control()->Value() != Value()) {
        SetValue(Control()->Value());
    }
}

void TZOLDecimal::WriteControl() {
    if (Control()) {
        Control()->SetValue(Value());
    }
}

void TZOLDecimal::WriteControlOnRevert() {
    if (Control()) {
        Control()->SetText(Value());
    }
}

void TZOLBlob::Revert() {
    if (Modified()) {
        FValue = TMemoryStream(FOldValue.Bytes());
        SetModified(false);
    }
    WriteControl();
}

bool TZOLBlob::IsChanged() {
    TakeOverControl();
    return !StreamsEqual(FValue, FOldValue);
}

void TZOLBlob::Accept() {
    FOldValue = TMemoryStream(FValue.Bytes());
    SetModified(false);
}

void TZOLBlob::TakeOverControl() {
    if (!FControl) {
        return;
    }
    TMemoryStream bitmap(FControl->SaveBitmap());
    if (!StreamsEqual(bitmap, FValue)) {
        FValue = TMemoryStream(bitmap.Bytes());
        SetModified(true);
    }
}

void TZOLBlob::WriteControl() {
    if (FControl) {
        FControl->LoadBitmap(FValue.Bytes());
    }
}

bool StreamsEqual(TMemoryStream& a, TMemoryStream& b) {
    // Unequal sizes return before either position is moved.
    if (a.Size() != b.Size()) {
        return false;
    }
    a.SetPosition(a.Size());
    b.SetPosition(b.Size());
    return a.Bytes() == b.Bytes();
}

void SetBlob(TZOLBlob& blob, TMemoryStream& stream) {
    // Uses Value(), not GetValue(): a bound image's own content is not taken over but replaced by
    // the reload below.
    if (!StreamsEqual(stream, blob.Value())) {
        blob.Value() = TMemoryStream(stream.Bytes());
        blob.SetModified(true);
    }
    blob.WriteControl();
}

std::unique_ptr<TMemoryStream> BlobSnapshot(TZOLBlob& blob) {
    blob.Value().SetPosition(0);
    return std::make_unique<TMemoryStream>(blob.Value().Bytes());
}

}  // namespace platdoc
