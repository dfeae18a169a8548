#include "PrintFrmBrix.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "DeferredClick.h"
#include "Paginator.h"
#include "PrintSetup.h"
#include "Printer.h"

namespace platdoc {

namespace {

// The printer jobs go to: its name, or the PDF file when none is installed.
QString CurrentPrinterText() {
    if (Printer().Installed()) {
        return Printer().QueueName();
    }
    const QString file = Printer().PdfOutput();
    return file.isEmpty() ? QStringLiteral("PDF") : QStringLiteral("PDF: ") + file;
}

}  // namespace

TPrintFrmBrix::TPrintFrmBrix(int pageCount, bool selectPrinter, QWidget* parent)
    : TPrintFrmBrix(pageCount, selectPrinter ? ReadPrintQueues() : TQueueList(), parent) {}

TPrintFrmBrix::TPrintFrmBrix(int pageCount, const TQueueList& queues, QWidget* parent)
    : TPrintFrmBrix(pageCount, QStringList(), parent) {
    if (queues.Queues.isEmpty()) {
        return;
    }
    {
        const QSignalBlocker block(PrinterBox);
        int current = -1;
        for (const TPrintQueue& queue : queues.Queues) {
            PrinterBox->addItem(queue.Caption(), queue.Name);
            if (queue.Name == Printer().QueueName() || (current < 0 && queue.IsDefault))
                current = PrinterBox->count() - 1;
        }
        PrinterBox->setCurrentIndex(std::max(0, current));
    }
    PrinterBox->show();
    PrinterEdit->hide();
    connect(PrinterBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TPrintFrmBrix::PrinterChange);
}

QString TPrintFrmBrix::PrinterAt(int index) const {
    const QVariant name = PrinterBox->itemData(index);
    return name.isValid() ? name.toString() : PrinterBox->itemText(index);
}

TPrintFrmBrix::TPrintFrmBrix(int pageCount, const QStringList& printers, QWidget* parent)
    : QDialog(parent), FPageCount(std::max(1, pageCount)) {
    setWindowTitle(QStringLiteral("Печать"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(303, 163);

    PrinterLabel = new QLabel(QStringLiteral("Вывести на принтер"), this);
    PrinterLabel->setGeometry(8, 8, 200, 16);
    PrinterEdit = new QLineEdit(CurrentPrinterText(), this);
    PrinterEdit->setReadOnly(true);
    PrinterEdit->setGeometry(8, 26, 287, 22);
    QPalette face = PrinterEdit->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    PrinterEdit->setPalette(face);
    PrinterBox = new QComboBox(this);
    PrinterBox->setGeometry(8, 26, 287, 22);
    PrinterBox->hide();

    AllRB = new QRadioButton(QStringLiteral("Печатать все"), this);
    AllRB->setGeometry(8, 56, 200, 18);
    AllRB->setChecked(true);
    PartRB = new QRadioButton(QStringLiteral("Печатать страницы с"), this);
    PartRB->setGeometry(8, 80, 162, 18);
    FromPageEdit = new QSpinBox(this);
    FromPageEdit->setGeometry(172, 78, 48, 22);
    ToPageLabel = new QLabel(QStringLiteral("по"), this);
    ToPageLabel->setGeometry(226, 80, 18, 18);
    ToPageEdit = new QSpinBox(this);
    ToPageEdit->setGeometry(245, 78, 50, 22);
    for (QSpinBox* spin : {FromPageEdit, ToPageEdit}) {
        spin->setRange(1, FPageCount);
        spin->setValue(1);
    }
    CopiesLabel = new QLabel(QStringLiteral("Количество копий"), this);
    CopiesLabel->setGeometry(8, 108, 150, 18);
    CopiesEdit = new QSpinBox(this);
    CopiesEdit->setGeometry(172, 106, 48, 22);
    CopiesEdit->setRange(1, 99);
    CopiesEdit->setValue(1);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setGeometry(136, 134, 75, 24);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setGeometry(220, 134, 75, 24);

    ShowPrinterLater = new TDeferredClick(this);
    ShowPrinterLater->OnClick = [this] { ShowPrinterInUse(); };

    OnSelectPrinter = SelectCurrentPrinter;
    if (!printers.isEmpty()) {
        PrinterBox->addItems(printers);
        const int current = PrinterBox->findText(Printer().QueueName());
        PrinterBox->setCurrentIndex(current >= 0 ? current : 0);
        PrinterBox->show();
        PrinterEdit->hide();
        connect(PrinterBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &TPrintFrmBrix::PrinterChange);
    }
    // Choosing a page means printing a range.
    for (QSpinBox* spin : {FromPageEdit, ToPageEdit}) {
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), PartRB,
                [this] { PartRB->setChecked(true); });
    }
    connect(OkButton, &QPushButton::clicked, this, &TPrintFrmBrix::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPrintFrmBrix::CancelClick);
}

void TPrintFrmBrix::PrinterChange(int index) {
    if (index >= 0 && OnSelectPrinter) {
        OnSelectPrinter(PrinterAt(index));
    }
    PrinterEdit->setText(CurrentPrinterText());
}

void TPrintFrmBrix::OkClick() {
    if (!PrinterBox->isHidden() && PrinterBox->currentIndex() >= 0 && OnSelectPrinter) {
        OnSelectPrinter(PrinterAt(PrinterBox->currentIndex()));
    }
    if (PartRB->isChecked()) {
        FFirst = std::min(FromPageEdit->value(), ToPageEdit->value()) - 1;
        FLast = std::max(FromPageEdit->value(), ToPageEdit->value()) - 1;
    } else {
        FFirst = 0;
        FLast = FPageCount - 1;
    }
    FCopies = CopiesEdit->value();
    if (OnPrint) {
        OnPrint(FFirst, FLast, FCopies);
    }
    accept();
}

void TPrintFrmBrix::CancelClick() {
    reject();
}

void TPrintFrmBrix::ShowPrinterInUse() {
    PrinterEdit->setText(CurrentPrinterText());
}

void TPrintFrmBrix::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowPrinterLater->Trigger();
}

bool ExecPrintDialog(TPaginator& pages, bool selectPrinter, QWidget* parent) {
    TPrintFrmBrix dialog(pages.PageCount(), selectPrinter, parent);
    bool printed = false;
    // The callback holds references to locals and to the paginator, which is sound because exec
    // returns only after the dialog has closed. On cancel it is not called, and printed stays
    // false.
    dialog.OnPrint = [&](int first, int last, int copies) {
        printed = pages.PrintPages(copies, first, last);
    };
    dialog.exec();
    return printed;
}

}  // namespace platdoc
