#pragma once

#include <QPointer>

#include "ZOLControls.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace platdoc {

// Adapters letting attribute values drive Qt's own widgets. Each keeps a guarded pointer: a
// destroyed widget reads as empty and ignores writes.

class TZOLLineEditAdapter : public IZOLTextControl {
  public:
    explicit TZOLLineEditAdapter(QLineEdit* edit);
    QString Text() const override;
    void SetText(const QString& text) override;

  private:
    QPointer<QLineEdit> FEdit;
};

class TZOLPlainTextEditAdapter : public IZOLTextControl {
  public:
    explicit TZOLPlainTextEditAdapter(QPlainTextEdit* edit);
    QString Text() const override;
    void SetText(const QString& text) override;

  private:
    QPointer<QPlainTextEdit> FEdit;
};

// Plain text of a rich-text edit.
class TZOLTextEditAdapter : public IZOLTextControl {
  public:
    explicit TZOLTextEditAdapter(QTextEdit* edit);
    QString Text() const override;
    void SetText(const QString& text) override;

  private:
    QPointer<QTextEdit> FEdit;
};

// A label showing a picture; the bitmap travels as BMP bytes.
class TZOLImageLabelAdapter : public IZOLImageControl {
  public:
    explicit TZOLImageLabelAdapter(QLabel* label);
    QByteArray SaveBitmap() const override;
    void LoadBitmap(const QByteArray& bytes) override;

  private:
    QPointer<QLabel> FLabel;
};

}  // namespace platdoc
