#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "PrintServer.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace platdoc {

// Asks which installed printer the document goes to; the chosen one becomes current.
class TSelPrnFrm : public QDialog {
    Q_OBJECT

  public:
    // printers: the names offered; the installed printers by default.
    explicit TSelPrnFrm(QWidget* parent = nullptr);
    TSelPrnFrm(const QStringList& printers, QWidget* parent = nullptr);
    // Offers the server's queues by description, location and state; the default (or the
    // current one) is chosen at first.
    TSelPrnFrm(const TQueueList& queues, QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* CB;
    QPushButton* OKBtn;

    // Makes a printer current; SelectCurrentPrinter by default.
    std::function<bool(const QString& name)> OnSelectPrinter;
    QString SelectedPrinter() const { return FSelected; }

    void CBChange(int index);

  private:
    // Widens the dialog to `wanted` pixels when it is narrower; the label, the list and OK follow.
    void FitWidth(int wanted);

    QString FSelected;
};

// The queue the user chooses from the list, made current; empty when the dialog was closed.
QString ChooseQueue(const TQueueList& queues, QWidget* parent = nullptr);

}  // namespace platdoc
