#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "ZOLControls.h"

class QLabel;
class QLineEdit;

namespace platdoc {

class TCustomDateEdit;
class TCustomDecimalEdit;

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

// A multi-line edit's plain text (QPlainTextEdit, or a rich-text QTextEdit).
template <class Edit>
class TZOLPlainTextAdapter : public IZOLTextControl {
  public:
    explicit TZOLPlainTextAdapter(Edit* edit) : FEdit(edit) {}
    QString Text() const override { return FEdit ? FEdit->toPlainText() : QString(); }
    void SetText(const QString& text) override {
        if (FEdit) {
            FEdit->setPlainText(text);
        }
    }

  private:
    QPointer<Edit> FEdit;
};
using TZOLPlainTextEditAdapter = TZOLPlainTextAdapter<QPlainTextEdit>;
using TZOLTextEditAdapter = TZOLPlainTextAdapter<QTextEdit>;

// A label showing a picture; the bitmap travels as BMP bytes.
class TZOLImageLabelAdapter : public IZOLImageControl {
  public:
    explicit TZOLImageLabelAdapter(QLabel* label);
    QByteArray SaveBitmap() const override;
    void LoadBitmap(const QByteArray& bytes) override;

  private:
    QPointer<QLabel> FLabel;
};

// The date edit's Value; 0 for no date.
class TZOLDateEditAdapter : public IZOLDateControl {
  public:
    explicit TZOLDateEditAdapter(TCustomDateEdit* edit);
    TDateTime Value() const override;
    void SetValue(TDateTime value) override;

  private:
    QPointer<TCustomDateEdit> FEdit;
};

// A decimal or currency edit's Value text.
class TZOLDecimalEditAdapter : public IZOLDecimalControl {
  public:
    explicit TZOLDecimalEditAdapter(TCustomDecimalEdit* edit);
    QString Value() const override;
    void SetValue(const QString& value) override;
    // The text is a decimal text with "."; it goes in as the value, so that it means the same
    // whatever separators the edit displays.
    void SetText(const QString& text) override;

  private:
    QPointer<TCustomDecimalEdit> FEdit;
};

}  // namespace platdoc
