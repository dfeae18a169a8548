// The order window's page of signatures and history, and what the user's rights allow.
#include <QDateTime>
#include <QFont>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "OrderBankState.h"
#include "OrderHistory.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "Prompt.h"

namespace platdoc {

namespace {

// Shows who has signed the saved order and how it has changed, takes new signatures, and applies
// the user's rights to the buttons. Turning SBSignatures on switches Notebook1 to the page and has
// ShowSignatures read the database; SignClick stores a signature and then reads again. FRights,
// filled by ReadRights, decides which buttons work and whether a signer's name is asked.
// ConfirmChangeOfSignedOrder does its own reading, because FSignatures is filled only while the
// page is shown.
const QString kOrderCaption = QStringLiteral("Платежное поручение");
const QString kSignCaption = QStringLiteral("Подпись");
const QString kErrorCaption = QStringLiteral("Ошибка");
const QString kSaveBeforeSigning =
    QStringLiteral("Подписывают сохраненное поручение: сначала сохраните изменения.");
const QString kAskRemoveSignatures = QStringLiteral(
    "Поручение подписано (%1). Изменение снимет подписи, их придется поставить заново. "
    "Сохранить изменения?");
const QString kNoSignature = QStringLiteral("%1: не подписано");
const QString kNotAtBank = QStringLiteral("Отправленное в банк платежное поручение не подписывают");

QString SignerPromptText(TSignatureKind signature) {
    return QStringLiteral("Подпись (%1). Кто подписывает?").arg(SignatureTitle(signature));
}

}  // namespace

// Notebook1, FormPage, BottomPanel, SBExit and LabelReason must exist before this runs: the page
// is added to the first, and the button is placed by the position of the others.
void TFormPPOnly::CreateSignaturePage() {
    SignaturePage = new QWidget;
    SignaturePage->setObjectName(QStringLiteral("SignaturePage"));
    Notebook1->addWidget(SignaturePage);
    auto heading = [this](const QString& text, int y) {
        auto* label = new QLabel(text, SignaturePage);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setGeometry(8, y, 578, 18);
    };
    heading(QStringLiteral("Подписи"), 6);
    for (TSignatureKind kind : {skHead, skChiefAccountant}) {
        // The signature kinds serve as array indexes, so skHead has to be 1 and skChiefAccountant
        // 2 to fit the two-element arrays. The rows then stand at y = 28 and y = 56.
        const int row = kind - 1;
        const int y = 28 + row * 28;
        lbSignature[row] = new QLabel(SignaturePage);
        lbSignature[row]->setGeometry(8, y, 440, 24);
        btSign[row] = new QPushButton(QStringLiteral("Подписать"), SignaturePage);
        btSign[row]->setObjectName(kind == skHead ? QStringLiteral("btSignHead")
                                                  : QStringLiteral("btSignChiefAccountant"));
        btSign[row]->setAccessibleName(QStringLiteral("Подписать: ") + SignatureTitle(kind));
        btSign[row]->setGeometry(466, y, 120, 24);
        // The kind is captured by value, since the loop variable is gone by the time the button is
        // clicked.
        connect(btSign[row], &QPushButton::clicked, this, [this, kind] { SignClick(kind); });
    }
    heading(QStringLiteral("История изменений"), 92);
    HistoryList = new QTreeWidget(SignaturePage);
    HistoryList->setObjectName(QStringLiteral("HistoryList"));
    HistoryList->setAccessibleName(QStringLiteral("История изменений"));
    HistoryList->setGeometry(8, 112, 578, 282);
    HistoryList->setRootIsDecorated(false);
    HistoryList->setHeaderLabels(
        {QStringLiteral("Когда"), QStringLiteral("Кто"), QStringLiteral("Что")});
    HistoryList->setColumnWidth(0, 120);
    HistoryList->setColumnWidth(1, 100);

    // A replaceable default: whoever sets AskSignerName afterwards supplies the name without the
    // dialog.
    AskSignerName = [this](const QString& question) {
        return AskSignerNameByDialog(this, question);
    };

    SBSignatures = new QToolButton(BottomPanel);
    SBSignatures->setObjectName(QStringLiteral("SBSignatures"));
    SBSignatures->setText(QStringLiteral("Подписи и история"));
    SBSignatures->setAccessibleName(SBSignatures->text());
    SBSignatures->setCheckable(true);
    SBSignatures->setAutoRaise(true);
    // Beside the exit button; the reasons of refused input keep the room between.
    SBSignatures->setGeometry(SBExit->x() - 4 - 130, 3, 130, 25);
    // Must follow the placing of SBSignatures, whose x gives the new right edge. With the exit
    // button at x = 500, the signature button starts at 500 - 4 - 130 = 366 and the label ends at
    // 362.
    LabelReason->setGeometry(LabelReason->x(), LabelReason->y(),
                             SBSignatures->x() - 4 - LabelReason->x(), LabelReason->height());
    connect(SBSignatures, &QToolButton::toggled, this, [this](bool shown) {
        // The page is switched first because ShowSignatures queries the database only when
        // SignaturePage is the current one.
        Notebook1->setCurrentWidget(shown ? SignaturePage : FormPage);
        if (shown) {
            ShowSignatures();
        }
    });
    ShowSignatures();
}

// Rebuilds the page from nothing: old signatures and history are dropped before the read, so those
// of a previously shown order cannot remain when the read fails or is skipped.
void TFormPPOnly::ShowSignatures() {
    FSignatures.clear();
    HistoryList->clear();
    // An id of 0 stands for an order not saved yet, or no order object; nothing is read for it and
    // its sign buttons stay disabled.
    const int id = FPlatDoc ? FPlatDoc->id().Value() : 0;
    bool atBank = false;
    // Read only while the page is shown: opening and saving an order cost no extra queries.
    if (id != 0 && !FConnectStr.isEmpty() && Notebook1->currentWidget() == SignaturePage) {
        RunShowingErrors(kErrorCaption, [&] {
            FSignatures = TOrderSignatures(FConnectStr).Of(id);
            atBank = ReadOrderBankState(FConnectStr, id).Protected();
            for (const TOrderHistoryEntry& entry : ReadOrderHistory(FConnectStr, id)) {
                // A stored time that does not fit this pattern is shown as it stands instead of as
                // an empty cell.
                const QDateTime at =
                    QDateTime::fromString(entry.ChangedAt, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                // The item adds itself to the tree given as its parent, which owns it from then
                // on; HistoryList->clear() deletes it.
                new QTreeWidgetItem(
                    HistoryList, {at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
                                               : entry.ChangedAt,
                                  entry.ChangedBy, entry.Description()});
            }
        });
    }
    for (TSignatureKind kind : {skHead, skChiefAccountant}) {
        const int row = kind - 1;
        QString text = kNoSignature.arg(SignatureTitle(kind));
        bool given = false;
        for (const TOrderSignature& signature : FSignatures) {
            if (signature.Signature == kind) {
                text = TOrderSignatures::Text(signature);
                given = true;
            }
        }
        lbSignature[row]->setText(text);
        // Signing is offered for a saved order that lacks this signature, is not held by the bank,
        // and only to a user with the right. When both the right and the bank stand in the way,
        // the tooltip names the missing right.
        btSign[row]->setEnabled(id != 0 && !given && !atBank && FRights.Sign);
        btSign[row]->setToolTip(!FRights.Sign ? MissingRightText(TRight::Sign)
                                : atBank      ? kNotAtBank
                                              : QString());
    }
}

// Signs what the database holds, so an unsaved or edited order is turned away first. The right is
// checked before the name is asked, to spare the user a pointless question.
void TFormPPOnly::SignClick(TSignatureKind signature) {
    if (!FPlatDoc || FPlatDoc->id().Value() == 0 || HasUnsavedChanges()) {
        Prompt().Show(PromptKind::Information, PromptButtons::Ok, kSignCaption, kSaveBeforeSigning);
        return;
    }
    if (!FRights.Sign) {
        ShowError(kSignCaption, MissingRightText(TRight::Sign));
        return;
    }
    QString signer;
    // On the server the database user signs; a file of one user asks who it is.
    if (!FRights.SharedServer) {
        signer = AskSignerName ? AskSignerName(SignerPromptText(signature)) : QString();
        // A cancelled dialog and a blank name look the same here, and both end the signing without
        // a message.
        if (signer.trimmed().isEmpty()) {
            return;
        }
    }
    RunShowingErrors(kSignCaption, [&] {
        try {
            TOrderSignatures(FConnectStr).Sign(FPlatDoc->id().Value(), signature, signer.trimmed());
        } catch (const ESignatureRefused&) {
            // A refusal to sign keeps its own text; other failures are reworded by RefusalText in
            // terms of the signing right.
            throw;
        } catch (const Exception& failure) {
            throw Exception(RefusalText(failure, TRight::Sign));
        }
    });
    // Runs after a failure as well, so the page shows what is stored now.
    ShowSignatures();
}

// Needs an existing order object, as FPlatDoc is used without a check. A new or unchanged order
// passes without a query. If the signatures cannot be read the answer is false, so a signed order
// is not changed unasked.
bool TFormPPOnly::ConfirmChangeOfSignedOrder() {
    if (FPlatDoc->id().Value() == 0 || !HasUnsavedChanges()) {
        return true;
    }
    QStringList given;
    // Read at the moment of saving: a signature may have come since the load.
    if (!RunShowingErrors(kErrorCaption, [&] {
            for (const TOrderSignature& s :
                 TOrderSignatures(FConnectStr).Of(FPlatDoc->id().Value())) {
                given << TOrderSignatures::Text(s);
            }
        })) {
        return false;
    }
    return given.isEmpty() ||
           AskYesNo(kOrderCaption, kAskRemoveSignatures.arg(given.join(QStringLiteral("; "))));
}

void TFormPPOnly::ReadRights() {
    // If the read throws, the assignment does not happen and FRights keeps its former values,
    // which the buttons below then follow.
    RunShowingErrors(kErrorCaption, [this] { FRights = ReadSessionRights(FConnectStr); });
    for (QToolButton* button : {SBSave, SBNew}) {
        button->setEnabled(FRights.EditOrders);
        if (!FRights.EditOrders) {
            button->setToolTip(MissingRightText(TRight::EditOrders));
        }
    }
}

// Cancelling returns a null string, which SignClick treats like an empty name.
QString TFormPPOnly::AskSignerNameByDialog(QWidget* parent, const QString& text) {
    bool ok = false;
    const QString name =
        QInputDialog::getText(parent, kSignCaption, text, QLineEdit::Normal, QString(), &ok);
    return ok ? name : QString();
}

}  // namespace platdoc
