#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace platdoc {

// The text editor dialog: a memo over the whole window with "OK" and "Отмена".
class TMemoFrm : public QDialog {
    Q_OBJECT

  public:
    explicit TMemoFrm(QWidget* parent = nullptr);

    // The memo's text with CR LF line breaks, as the generator keeps texts.
    QString Text() const;
    void SetText(const QString& text);

    QPlainTextEdit* Memo() const { return FMemo; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

  private:
    QPlainTextEdit* FMemo;
    QPushButton* FOk;
    QPushButton* FCancel;
};

}  // namespace platdoc
