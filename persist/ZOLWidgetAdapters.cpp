#include "ZOLWidgetAdapters.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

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

TZOLPlainTextEditAdapter::TZOLPlainTextEditAdapter(QPlainTextEdit* edit) : FEdit(edit) {}

QString TZOLPlainTextEditAdapter::Text() const {
    return FEdit ? FEdit->toPlainText() : QString();
}

void TZOLPlainTextEditAdapter::SetText(const QString& text) {
    if (FEdit) {
        FEdit->setPlainText(text);
    }
}

TZOLTextEditAdapter::TZOLTextEditAdapter(QTextEdit* edit) : FEdit(edit) {}

QString TZOLTextEditAdapter::Text() const {
    return FEdit ? FEdit->toPlainText() : QString();
}

void TZOLTextEditAdapter::SetText(const QString& text) {
    if (FEdit) {
        FEdit->setPlainText(text);
    }
}

TZOLImageLabelAdapter::TZOLImageLabelAdapter(QLabel* label) : FLabel(label) {}

QByteArray TZOLImageLabelAdapter::SaveBitmap() const {
    QByteArray bytes;
    if (!FLabel) {
        return bytes;
    }
    const QPixmap pixmap = FLabel->pixmap();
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
        pixmap.loadFromData(bytes, "BMP");
    }
    FLabel->setPixmap(pixmap);
}

}  // namespace platdoc
