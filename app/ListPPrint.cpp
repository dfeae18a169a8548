// The list window's printing of orders: the chosen ones (or the current one) with one print
// setup for them all.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>

#include "BankExchangeActions.h"
#include "ListP.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "OrderPrintValues.h"
#include "OutputFile.h"
#include "PPOnly.h"
#include "PPOnlyIcons.h"
#include "PrintOrders.h"
#include "PrintSelPrnFrm.h"
#include "PrintSetup.h"
#include "Prompt.h"
#include "WindowRunHost.h"

namespace platdoc {
namespace {

const QString kKey = QStringLiteral("id");
const QString kNumber = QStringLiteral("Номер");
const QString kDate = QStringLiteral("Дата");

}  // namespace

void TListPP::CreatePrintAction() {
    PMPrint = PopupMenu1->addAction(PPOnlyIcon(TPPOnlyIcon::Print), QStringLiteral("&Печать…"),
                                    this, &TListPP::PMPrintClick);
    PMPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
}

QList<int> TListPP::ChosenInListOrder(QString& title) {
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    TODBCField* key = statement->FieldByName(kKey);
    if (FChosen.isEmpty()) {
        title = QStringLiteral("Платежное поручение № %1 от %2")
                    .arg(statement->FieldByName(kNumber)->AsString(),
                         PrintedDate(statement->FieldByName(kDate)->AsDateTime()));
        return {static_cast<int>(key->AsInteger())};
    }
    // The database puts them in the list's order; the grid stays where it is.
    QList<int> ids = FPlatDocList->InListOrder(QList<int>(FChosen.begin(), FChosen.end()));
    // A chosen order the list no longer shows (deleted in another window) is still asked for,
    // so that its failure is told rather than it being left out unseen.
    for (const qintptr chosen : FChosen) {
        if (!ids.contains(static_cast<int>(chosen))) {
            ids << static_cast<int>(chosen);
        }
    }
    title = QStringLiteral("Платежные поручения (%1)").arg(ids.size());
    return ids;
}

void TListPP::PMPrintClick() {
    if (!FPlatDocList) {
        return;
    }
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    if (!statement->Active() || (statement->Bof() && statement->Eof())) {
        return;
    }
    const QString caption = QApplication::applicationDisplayName();
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString templateName = TFormPPOnly::FindTemplate(programDir);
    if (templateName.isEmpty()) {
        ShowError(caption, TFormPPOnly::TemplateNotFoundMessage(programDir));
        return;
    }
    QList<int> ids;
    QString title;
    if (!RunShowingErrors(caption, [&] { ids = ChosenInListOrder(title); }) || ids.isEmpty()) {
        return;
    }
    // One setup for all the orders: a print queue confirmed once, or without one the PDF file
    // that takes them all.
    const auto askFile = [this](const QString& proposed) {
        return FileChooser()(this, true, kNoPrinterToPdf, proposed, QStringLiteral("PDF (*.pdf)"));
    };
    TPrintOutput output = PrepareOutput(QString(), ProposedPdfFile(title), {}, askFile);
    if (!output.Ready) {
        return;
    }
    if (output.PdfFile.isEmpty() && !output.Chosen) {
        const QString queue = ChooseQueue(output.Queues, this);
        if (queue.isEmpty()) {
            return;
        }
        output.Queue = queue;
    }
    // Several orders take a while: their progress stands in a box whose button stops the rest.
    QProgressDialog progress(this);
    auto* progressText = new QLabel(&progress);
    auto* progressBar = new QProgressBar(&progress);
    progress.setLabel(progressText);
    progress.setBar(progressBar);
    progress.setCancelButtonText(QStringLiteral("Отмена"));
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    TWindowRunHost host(progressText, progressBar);
    connect(&progress, &QProgressDialog::canceled, &progress, [&host] { host.Cancel(); });
    if (ids.size() > 1) {
        progress.show();
    }
    TOrdersPrinted outcome;
    const bool ran = RunShowingErrors(caption, [&] {
        outcome =
            PrintOrders(FConnectStr, templateName, ids, output.PdfFile, output.Queue, title, &host);
    });
    progress.hide();
    if (!ran) {
        return;
    }
    const QString where = output.PdfFile.isEmpty()
                              ? QStringLiteral("на принтер \"%1\"").arg(output.Queue)
                              : QStringLiteral("в файл \"%1\"").arg(output.PdfFile);
    // What the printed orders warned of is told with the count, not lost.
    const QString warnings =
        outcome.Warnings.isEmpty()
            ? QString()
            : QStringLiteral("\nПредупреждения:\n") + outcome.Warnings.join(QLatin1Char('\n'));
    if (outcome.Cancelled) {
        const QString text =
            output.PdfFile.isEmpty()
                ? QStringLiteral("Печать прервана. Напечатано платежных поручений: %1 из %2, %3.")
                      .arg(outcome.Printed)
                      .arg(ids.size())
                      .arg(where)
                : QStringLiteral("Печать прервана: файл \"%1\" не записан.").arg(output.PdfFile);
        const QString failures =
            outcome.Failures.isEmpty()
                ? QString()
                : QStringLiteral("\nНе напечатаны:\n") + outcome.Failures.join(QLatin1Char('\n'));
        Prompt().Show(failures.isEmpty() ? PromptKind::Information : PromptKind::Warning,
                      PromptButtons::Ok, caption, text + failures);
        return;
    }
    if (outcome.Failures.isEmpty()) {
        Prompt().Show(warnings.isEmpty() ? PromptKind::Information : PromptKind::Warning,
                      PromptButtons::Ok, caption,
                      QStringLiteral("Напечатано платежных поручений: %1, %2.")
                              .arg(outcome.Printed)
                              .arg(where) +
                          warnings);
        return;
    }
    QString text = QStringLiteral("Напечатано платежных поручений: %1 из %2")
                       .arg(outcome.Printed)
                       .arg(ids.size());
    if (outcome.Printed > 0) {
        text += QStringLiteral(", ") + where;
    }
    text +=
        QStringLiteral(".\nНе напечатаны:\n") + outcome.Failures.join(QLatin1Char('\n')) + warnings;
    Prompt().Show(PromptKind::Warning, PromptButtons::Ok, caption, text);
}

}  // namespace platdoc
