/*
 * Offers a list of printers and makes the chosen one current when OK is pressed. CBChange keeps
 * FSelected in step with the list, and the OK handler passes that name to OnSelectPrinter, so
 * closing the window another way leaves the printer alone.
 */
#include "PrintSelPrnFrm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "PrintSetup.h"

namespace platdoc {

TSelPrnFrm::TSelPrnFrm(QWidget* parent) : TSelPrnFrm(InstalledPrinters(), parent) {}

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
    OnSelectPrinter = SelectCurrentPrinter;
    // Taken by hand because the change signal is not connected yet. With no printers it is empty,
    // and OK then closes without selecting anything.
    FSelected = CB->currentText();
    connect(CB, qOverload<int>(&QComboBox::currentIndexChanged), this, &TSelPrnFrm::CBChange);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (!FSelected.isEmpty() && OnSelectPrinter) {
            OnSelectPrinter(FSelected);
        }
        accept();
    });
}

void TSelPrnFrm::CBChange(int index) {
    FSelected = index >= 0 ? CB->itemText(index) : QString();
}

}  // namespace platdoc
