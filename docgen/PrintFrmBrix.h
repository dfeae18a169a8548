#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "PrintServer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace platdoc {

class TPaginator;
class TDeferredClick;

// The preview's print dialog: the printer, all pages or a range, and the number of copies.
// With printer selection the list of installed printers stands in place of the printer name.
class TPrintFrmBrix : public QDialog {
    Q_OBJECT

  public:
    // With selectPrinter the installed printers are offered.
    TPrintFrmBrix(int pageCount, bool selectPrinter, QWidget* parent = nullptr);
    // Offers the given printers; an empty list shows the printer in use instead.
    TPrintFrmBrix(int pageCount, const QStringList& printers, QWidget* parent = nullptr);
    // Offers the server's queues by description, location and state.
    TPrintFrmBrix(int pageCount, const TQueueList& queues, QWidget* parent = nullptr);

    QLabel* ToPageLabel;
    QLabel* PrinterLabel;
    QLabel* CopiesLabel;
    QLineEdit* PrinterEdit;
    QComboBox* PrinterBox;
    QRadioButton* AllRB;
    QRadioButton* PartRB;
    QSpinBox* FromPageEdit;
    QSpinBox* ToPageEdit;
    QSpinBox* CopiesEdit;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    TDeferredClick* ShowPrinterLater;  // runs ShowPrinterInUse once the dialog is on the screen

    // Prints 0-based pages first..last, copies times; the dialog closes after it.
    std::function<void(int first, int last, int copies)> OnPrint;
    // Makes a printer of the list current; SelectCurrentPrinter by default.
    std::function<bool(const QString& name)> OnSelectPrinter;

    // The choice of the last OK, 0-based and ordered.
    int FirstPage() const { return FFirst; }
    int LastPage() const { return FLast; }
    int Copies() const { return FCopies; }

    void PrinterChange(int index);
    void OkClick();
    void CancelClick();
    void ShowPrinterInUse();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The queue name behind a list entry.
    QString PrinterAt(int index) const;

    int FPageCount;
    int FFirst = 0, FLast = 0, FCopies = 1;
};

// Shows the print dialog for the paginated pages and prints them as chosen there. False when
// the dialog was cancelled or the printer could not be opened or took no job.
bool ExecPrintDialog(TPaginator& pages, bool selectPrinter, QWidget* parent = nullptr);

}  // namespace platdoc
