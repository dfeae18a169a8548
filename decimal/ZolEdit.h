#pragma once

#include <QLineEdit>
#include <functional>

namespace platdoc {

// Called with the edit's text after every accepted change (the amount-in-words hook).
using TEditSetProc = std::function<void(const QString& AText)>;

// Base of the project's single-line edits.
class TCustomZolEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TCustomZolEdit(QWidget* parent = nullptr);

    TEditSetProc CurrencySetProc;
    std::function<void()> OnChange;
};

}  // namespace platdoc
