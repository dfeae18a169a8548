/*
 * Connects the control interfaces used by the attribute values to real widgets, passing each read
 * and write straight through. The guarded pointer turns null when its widget is destroyed, so
 * every access tests it first. The adapters hold no value of their own.
 */
#include "ZOLWidgetAdapters.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "DateEdit.h"
#include "DecimalEdit.h"

namespace platdoc {

TZOLLineEditAdapter::TZOLLineEditAdapter(QLineEdit* edit) : FEdit(edit) {}

QString TZOLLineEditAdapter::Text() const {
    return FEdit ? FEdit->text() : QString();
}

void TZOLLineEditAdapter::SetText(const QString& text) {
    if (FEdit) {
        FEdit->setText(text);
    }
}

TZOLImageLabelAdapter::TZOLImageLabelAdapter(QLabel* label) : FLabel(label) {}

QByteArray TZOLImageLabelAdapter::SaveBitmap() const {
    QByteArray bytes;
    if (!FLabel) {
        return bytes;
    }
    const QPixmap pixmap = FLabel->pixmap();
    // A label without a picture yields no bytes, the counterpart of LoadBitmap, which clears the
    // label for empty input.
    if (pixmap.isNull()) {
        return bytes;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "BMP");
    return bytes;
}

void TZOLImageLabelAdapter::LoadBitmap(const QByteArray& bytes) {
    if (!FLabel) {
        return;
    }
    QPixmap pixmap;
    if (!bytes.isEmpty()) {
        // Bytes that cannot be decoded leave the pixmap null, so the label is cleared and does not
        // keep its previous picture.
        pixmap.loadFromData(bytes, "BMP");
    }
    FLabel->setPixmap(pixmap);
}

TZOLDateEditAdapter::TZOLDateEditAdapter(TCustomDateEdit* edit) : FEdit(edit) {}

TDateTime TZOLDateEditAdapter::Value() const {
    return FEdit ? FEdit->Value() : NoDate;
}

void TZOLDateEditAdapter::SetValue(TDateTime value) {
    if (FEdit) {
        FEdit->SetValue(value);
    }
}

TZOLDecimalEditAdapter::TZOLDecimalEditAdapter(TCustomDecimalEdit* edit) : FEdit(edit) {}

QString TZOLDecimalEditAdapter::Value() const {
    return FEdit ? FEdit->Value() : QString();
}

void TZOLDecimalEditAdapter::SetValue(const QString& value) {
    if (FEdit) {
        FEdit->SetValue(value);
    }
}

void TZOLDecimalEditAdapter::SetText(const QString& text) {
    // TZOLDecimal arrives here on a revert, when it writes its value back as text.
    SetValue(text);
}

}  // namespace platdoc
