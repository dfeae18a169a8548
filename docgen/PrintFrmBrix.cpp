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
        const QSignalBlocker block(CB);
        int current = -1;
        for (const TPrintQueue& queue : queues.Queues) {
            CB->addItem(queue.Caption(), queue.Name);
            if (queue.Name == Printer().QueueName() || (current < 0 && queue.IsDefault))
                current = CB->count() - 1;
        }
        CB->setCurrentIndex(std::max(0, current));
    }
    CB->show();
    Edit1->hide();
    connect(CB, qOverload<int>(&QComboBox::currentIndexChanged), this, &TPrintFrmBrix::CBChange);
}

QString TPrintFrmBrix::PrinterAt(int index) const {
    const QVariant name = CB->itemData(index);
    return name.isValid() ? name.toString() : CB->itemText(index);
}

TPrintFrmBrix::TPrintFrmBrix(int pageCount, const QStringList& printers, QWidget* parent)
    : QDialog(parent), FPageCount(std::max(1, pageCount)) {
    setWindowTitle(QStringLiteral("Печать"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(303, 163);

    Label2 = new QLabel(QStringLiteral("Вывести на принтер"), this);
    Label2->setGeometry(8, 8, 200, 16);
    Edit1 = new QLineEdit(CurrentPrinterText(), this);
    Edit1->setReadOnly(true);
    Edit1->setGeometry(8, 26, 287, 22);
    QPalette face = Edit1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    Edit1->setPalette(face);
    CB = new QComboBox(this);
    CB->setGeometry(8, 26, 287, 22);
    CB->hide();

    AllRB = new QRadioButton(QStringLiteral("Печатать все"), this);
    AllRB->setGeometry(8, 56, 200, 18);
    AllRB->setChecked(true);
    PartRB = new QRadioButton(QStringLiteral("Печатать страницы с"), this);
    PartRB->setGeometry(8, 80, 162, 18);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setGeometry(172, 78, 48, 22);
    Label1 = new QLabel(QStringLiteral("по"), this);
    Label1->setGeometry(226, 80, 18, 18);
    SpinEdit2 = new QSpinBox(this);
    SpinEdit2->setGeometry(245, 78, 50, 22);
    for (QSpinBox* spin : {SpinEdit1, SpinEdit2}) {
        spin->setRange(1, FPageCount);
        spin->setValue(1);
    }
    Label3 = new QLabel(QStringLiteral("Количество копий"), this);
    Label3->setGeometry(8, 108, 150, 18);
    SpinEdit3 = new QSpinBox(this);
    SpinEdit3->setGeometry(172, 106, 48, 22);
    SpinEdit3->setRange(1, 99);
    SpinEdit3->setValue(1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(136, 134, 75, 24);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setGeometry(220, 134, 75, 24);

    Sync1 = new TDeferredClick(this);
    Sync1->OnClick = [this] { Sync1Click(); };

    OnSelectPrinter = SelectCurrentPrinter;
    if (!printers.isEmpty()) {
        CB->addItems(printers);
        const int current = CB->findText(Printer().QueueName());
        CB->setCurrentIndex(current >= 0 ? current : 0);
        CB->show();
        Edit1->hide();
        connect(CB, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &TPrintFrmBrix::CBChange);
    }
    // Choosing a page means printing a range.
    for (QSpinBox* spin : {SpinEdit1, SpinEdit2}) {
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), PartRB,
                [this] { PartRB->setChecked(true); });
    }
    connect(Button1, &QPushButton::clicked, this, &TPrintFrmBrix::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TPrintFrmBrix::Button2Click);
}

void TPrintFrmBrix::CBChange(int index) {
    if (index >= 0 && OnSelectPrinter) {
        OnSelectPrinter(PrinterAt(index));
    }
    Edit1->setText(CurrentPrinterText());
}

void TPrintFrmBrix::Button1Click() {
    if (!CB->isHidden() && CB->currentIndex() >= 0 && OnSelectPrinter) {
        OnSelectPrinter(PrinterAt(CB->currentIndex()));
    }
    if (PartRB->isChecked()) {
        FFirst = std::min(SpinEdit1->value(), SpinEdit2->value()) - 1;
        FLast = std::max(SpinEdit1->value(), SpinEdit2->value()) - 1;
    } else {
        FFirst = 0;
        FLast = FPageCount - 1;
    }
    FCopies = SpinEdit3->value();
    if (OnPrint) {
        OnPrint(FFirst, FLast, FCopies);
    }
    accept();
}

void TPrintFrmBrix::Button2Click() {
    reject();
}

void TPrintFrmBrix::Sync1Click() {
    Edit1->setText(CurrentPrinterText());
}

void TPrintFrmBrix::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Sync1->Trigger();
}

bool ExecPrintDialog(TPaginator& pages, bool selectPrinter, QWidget* parent) {
    TPrintFrmBrix dialog(pages.PageCount(), selectPrinter, parent);
    bool printed = false;
    dialog.OnPrint = [&](int first, int last, int copies) {
        printed = pages.PrintPages(copies, first, last);
    };
    dialog.exec();
    return printed;
}

}  // namespace platdoc
