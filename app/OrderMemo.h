#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace platdoc {

// A multi-line input of the order window that holds at most MaxLength characters. What the
// clerk types or pastes beyond that is refused whole, never cut: a keystroke is dropped with a
// beep and a paste or drop is handed to OnRefused with the length it would have made. Texts the
// program sets (an order loaded) are shown as they are, whatever their length.
class TOrderMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TOrderMemo(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int length) { FMaxLength = length; }
    // The length the text would have with `inserted` put in place of the selection.
    int LengthWith(const QString& inserted) const;

    std::function<void(int attemptedLength)> OnRefused;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    int FMaxLength = 0;  // characters; 0 for no limit
};

}  // namespace platdoc
