/*
 * Shows a modal dialog for picking a print queue and returns the picked name. The constructor
 * taking queues builds on the one taking names, then fills the list with captions that carry the
 * queue name as item data. FSelected follows the list, and OK passes it to OnSelectPrinter before
 * the dialog closes.
 */
#include "PrintSelPrnFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "PrintSetup.h"
#include "Printer.h"

namespace platdoc {

TSelPrnFrm::TSelPrnFrm(QWidget* parent) : TSelPrnFrm(ReadPrintQueues(), parent) {}

TSelPrnFrm::TSelPrnFrm(const TQueueList& queues, QWidget* parent)
    : TSelPrnFrm(QStringList(), parent) {
    // CBChange is already connected by the delegated constructor; with signals blocked, filling
    // the list does not run it, and FSelected is set once at the end.
    const QSignalBlocker block(CB);
    int current = -1;
    for (const TPrintQueue& queue : queues.Queues) {
        CB->addItem(queue.Caption(), queue.Name);
        // The printer's current queue wins over the default in either order: with A the default
        // and B current, the index goes to 0, then 1; listed as B, A it stays 0.
        if (queue.Name == Printer().QueueName() || (current < 0 && queue.IsDefault))
            current = CB->count() - 1;
    }
    CB->setCurrentIndex(std::max(0, current));
    // Descriptions are longer than bare names.
    FitWidth(CB->sizeHint().width() + 16);
    FSelected = CB->currentData().toString();
}

TSelPrnFrm::TSelPrnFrm(const QStringList& printers, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор принтера"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setFixedSize(324, 92);
    Label1 =
        new QLabel(QStringLiteral("Выберите принтер, на который будет выводится документ:"), this);
    Label1->setGeometry(8, 8, 310, 16);
    CB = new QComboBox(this);
    CB->setGeometry(8, 30, 308, 22);
    CB->addItems(printers);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(124, 62, 75, 24);
    OKBtn->setDefault(true);
    // The label is read whole whatever the font's width.
    FitWidth(Label1->sizeHint().width() + 16);
    OnSelectPrinter = SelectCurrentPrinter;
    FSelected = CB->currentText();
    connect(CB, qOverload<int>(&QComboBox::currentIndexChanged), this, &TSelPrnFrm::CBChange);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // With nothing selected OK still accepts, and ChooseQueue then returns an empty name, as
        // it does for a closed dialog.
        if (!FSelected.isEmpty() && OnSelectPrinter) {
            OnSelectPrinter(FSelected);
        }
        accept();
    });
}

void TSelPrnFrm::FitWidth(int wanted) {
    setFixedSize(std::max(width(), wanted), height());
    Label1->resize(width() - 16, Label1->height());
    CB->resize(width() - 16, CB->height());
    OKBtn->move((width() - OKBtn->width()) / 2, OKBtn->y());
}

void TSelPrnFrm::CBChange(int index) {
    if (index < 0) {
        FSelected.clear();
        return;
    }
    const QVariant name = CB->itemData(index);
    // Items added as plain names have no data, so their text is the name itself.
    FSelected = name.isValid() ? name.toString() : CB->itemText(index);
}

QString ChooseQueue(const TQueueList& queues, QWidget* parent) {
    TSelPrnFrm dialog(queues, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedPrinter() : QString();
}

}  // namespace platdoc
