/*
 * Fills the order window from the database along two paths. A BIK typed in full goes through
 * BikEdited, which looks it up in the directory, fills the bank's empty boxes and warns about the
 * rest. For the recipient, the first focus on the INN or name loads a model that two completers
 * share, and a choice from either ends in RecipientChosen. The event filter serves that first load
 * and the keys of the name popup.
 */
#include "OrderDirectoryAssist.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardItemModel>

#include "BankTable.h"
#include "PPOnly.h"
#include "Prompt.h"
#include "SqlSession.h"

namespace platdoc {

namespace {

const QString DirectoryCaption = QStringLiteral("Справочник БИК");
constexpr int PopupWidth = 460;

// The recipient's values a completion row carries, in this order.
enum TRecipientRole {
    // The order must match the columns of the SELECT in LoadRecipients, which stores column i
    // under rrInn + i. Column 3, Acc_credit, so lands in rrAccount. Moving one without the other
    // would put values into the wrong boxes.
    rrInn = Qt::UserRole + 1,
    rrKpp,
    rrName,
    rrAccount,
    rrBankName,
    rrBik,
    rrBankAccount,
};

// Puts a name of several lines on one line for display and comparison: "a\n  b " becomes "a b".
QString Collapsed(const QString& text) {
    return QString(text)
        .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "))
        .trimmed();
}

// Leaving an equal text alone keeps the edit's cursor and undo history, which setText would reset.
void SetIfChanged(QLineEdit* edit, const QString& text) {
    if (edit && edit->text() != text) {
        edit->setText(text);
    }
}

}  // namespace

TOrderDirectoryAssist::TOrderDirectoryAssist(TFormPPOnly* form, const QString& connectStr)
    : QObject(form), FForm(form), FConnectStr(connectStr) {
    const TBankControls payer{form->edBIKBankPlat, form->mmBankPlat, form->edSchBankPlat};
    const TBankControls recipient{form->edBIKBankPoluch, form->mmBankPoluch, form->edSchBankPoluch};
    // textEdited fires for the user's edits but not for setText, so neither loading an order nor
    // RecipientChosen starts a directory lookup.
    connect(form->edBIKBankPlat, &QLineEdit::textEdited, this, [this, payer] { BikEdited(payer); });
    connect(form->edBIKBankPoluch, &QLineEdit::textEdited, this,
            [this, recipient] { BikEdited(recipient); });

    FRecipients = new QStandardItemModel(this);
    FInnCompleter = new QCompleter(this);
    FInnCompleter->setModel(FRecipients);
    // Matches the typed text against the bare INN, while the popup lists the longer display text.
    FInnCompleter->setCompletionRole(rrInn);
    FInnCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    form->edInnPoluch->setCompleter(FInnCompleter);
    // The popup shows the recipient's name beside the INN (the display text); choosing fills all.
    connect(FInnCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &TOrderDirectoryAssist::RecipientChosen);

    FNameCompleter = new QCompleter(this);
    FNameCompleter->setModel(FRecipients);
    FNameCompleter->setCompletionRole(rrName);
    FNameCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    // Finds the typed piece anywhere in the name, so a legal form in front of it does not matter.
    // The INN completer keeps the default match from the start.
    FNameCompleter->setFilterMode(Qt::MatchContains);
    // QPlainTextEdit has no setCompleter as QLineEdit does, so the completer is only tied to the
    // memo here, and NameTyped sets the prefix and opens the popup.
    FNameCompleter->setWidget(form->mmPoluch);
    connect(form->mmPoluch, &QPlainTextEdit::textChanged, this, &TOrderDirectoryAssist::NameTyped);
    connect(FNameCompleter, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &TOrderDirectoryAssist::RecipientChosen);
    // Wide enough for "name — INN, account" whatever the box it opens under (pixels).
    FInnCompleter->popup()->setMinimumWidth(PopupWidth);
    FNameCompleter->popup()->setMinimumWidth(PopupWidth);
    // The memo takes Return for a line break before the completer sees it: the popup's own
    // keys are caught here first (this filter runs before the completer's, installed earlier).
    FNameCompleter->popup()->installEventFilter(this);
    // The recipients are read when the clerk first comes to the recipient, not with every
    // window that never needs them.
    form->edInnPoluch->installEventFilter(this);
    form->mmPoluch->installEventFilter(this);
}

// Defined here because the unique_ptr needs the complete TBankTable to destroy it, and the header
// only declares that class.
TOrderDirectoryAssist::~TOrderDirectoryAssist() = default;

void TOrderDirectoryAssist::LoadRecipients() {
    // Set before the query, so a failed read is not repeated at every focus. A direct call still
    // reads again.
    FRecipientsLoaded = true;
    FRecipients->clear();
    std::vector<QStringList> rows;
    try {
        rows = TSqlSession(FConnectStr)
                   .Rows(QStringLiteral(
                       "SELECT Inn_credit, Kpp_credit, Name_credit, Acc_credit, "
                       "Name_bank_credit, BIK_bank_credit, Acc_bank_credit FROM recipients "
                       "ORDER BY Name_credit, Inn_credit"));
    } catch (const std::exception&) {
        // Completion is only a help: the window reports a database it cannot read itself.
        return;
    }
    for (const QStringList& row : rows) {
        auto* item = new QStandardItem(Collapsed(row[2]) + QStringLiteral(" — ИНН ") + row[0] +
                                       QStringLiteral(", сч. ") + row[3]);
        for (int i = 0; i < row.size(); ++i) {
            item->setData(row[i], rrInn + i);
        }
        // Replaces the raw name the loop has just stored. NameTyped searches with a collapsed
        // prefix, so a name with line breaks in it could fail to match.
        item->setData(Collapsed(row[2]), rrName);
        // The offset keeps clear of the other roles: rrName is UserRole + 3, so this is UserRole +
        // 103, while the last of the enum is UserRole + 7.
        item->setData(row[2], rrName + 100);  // the name as stored, line breaks kept
        FRecipients->appendRow(item);
    }
}

bool TOrderDirectoryAssist::eventFilter(QObject* watched, QEvent* event) {
    // The focus event itself is not consumed. It goes on to the box after the load.
    if (event->type() == QEvent::FocusIn && !FRecipientsLoaded &&
        (watched == FForm->edInnPoluch || watched == FForm->mmPoluch)) {
        LoadRecipients();
    }
    if (watched == FNameCompleter->popup() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = FNameCompleter->popup()->currentIndex();
        // Without a current row the key is passed on. With one it is consumed, so choosing a
        // recipient adds no line break or tab to the memo.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) &&
            current.isValid()) {
            RecipientChosen(current);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TOrderDirectoryAssist::NameTyped() {
    QPlainTextEdit* memo = FForm->mmPoluch;
    if (!memo->hasFocus()) {
        return;  // a load or a chosen completion, not typing
    }
    const QString prefix = Collapsed(memo->toPlainText());
    // A single character would match too many names to be a help, so the popup waits for the
    // second.
    if (prefix.size() < 2) {
        FNameCompleter->popup()->hide();
        return;
    }
    FNameCompleter->setCompletionPrefix(prefix);
    if (FNameCompleter->completionCount() > 0) {
        FNameCompleter->complete(memo->cursorRect());
    } else {
        FNameCompleter->popup()->hide();
    }
}

// Serves both completers and the key handling in eventFilter. It reads the values by role, so it
// does not matter which completer's popup the index comes from.
void TOrderDirectoryAssist::RecipientChosen(const QModelIndex& index) {
    const auto value = [&index](int role) { return index.data(role).toString(); };
    SetIfChanged(FForm->edInnPoluch, value(rrInn));
    SetIfChanged(FForm->edKppPoluch, value(rrKpp));
    {
        // Filling the name must not offer the completion again.
        const QSignalBlocker blocker(FForm->mmPoluch);
        // Puts back the name with its stored line breaks. The memo may still have the focus at
        // this point, so NameTyped's own focus test would not be enough to stop it.
        FForm->mmPoluch->setPlainText(value(rrName + 100));
    }
    SetIfChanged(FForm->edSchPoluch, value(rrAccount));
    // The choice replaces what the boxes held, whereas BikEdited fills only empty ones.
    FForm->mmBankPoluch->setPlainText(value(rrBankName));
    SetIfChanged(FForm->edBIKBankPoluch, value(rrBik));
    SetIfChanged(FForm->edSchBankPoluch, value(rrBankAccount));
    FNameCompleter->popup()->hide();
}

void TOrderDirectoryAssist::BikEdited(const TBankControls& bank) {
    const QString bik = bank.Bik->text().trimmed();
    // Eight digits do nothing; the ninth starts the lookup.
    if (!QRegularExpression(QStringLiteral("^\\d{9}$")).match(bik).hasMatch()) {
        return;
    }
    std::optional<TBankEntry> entry;
    try {
        // The table is created at the first complete BIK and then reused. If its constructor
        // throws, FBanks stays null and the next complete BIK tries again.
        if (!FBanks) {
            FBanks = std::make_unique<TBankTable>(FConnectStr);
        }
        entry = FBanks->Find(bik);
    } catch (const std::exception&) {
        return;  // no directory in this database: nothing to fill from
    }
    if (!entry) {
        return;
    }
    const QString directoryName = entry->Settlement.isEmpty()
                                      ? entry->Name
                                      : entry->Name + QLatin1Char('\n') + entry->Settlement;
    // Collects the differences so that the clerk gets one warning for all of them.
    QStringList disagree;
    const QString name = bank.Name->toPlainText();
    // A filled name need only contain the directory's name, in any letter case. An extra line such
    // as the settlement is therefore no disagreement, and a missing settlement is not reported.
    if (Collapsed(name).isEmpty()) {
        bank.Name->setPlainText(directoryName);
    } else if (!Collapsed(name).contains(Collapsed(entry->Name), Qt::CaseInsensitive)) {
        disagree << QStringLiteral("банк: в поручении «%1», в справочнике «%2»")
                        .arg(Collapsed(name), Collapsed(directoryName));
    }
    const QString account = bank.Account->text().trimmed();
    // Unlike the name, a filled account must match exactly. If the directory has none, the warning
    // says "нет" in its place.
    if (account.isEmpty()) {
        bank.Account->setText(entry->CorrAccount);
    } else if (account != entry->CorrAccount) {
        disagree << QStringLiteral("счет банка: в поручении %1, в справочнике %2")
                        .arg(account, entry->CorrAccount.isEmpty() ? QStringLiteral("нет")
                                                                   : entry->CorrAccount);
    }
    // Checked even when the boxes were empty and have just been filled, so an excluded participant
    // is reported in that case too.
    if (!entry->Active) {
        disagree << QStringLiteral("участник исключен из справочника");
    }
    if (!disagree.isEmpty()) {
        Prompt().Show(PromptKind::Warning, PromptButtons::Ok, DirectoryCaption,
                      QStringLiteral("БИК %1 в справочнике — %2:\n%3")
                          .arg(bik, Collapsed(directoryName), disagree.join(QLatin1Char('\n'))));
    }
}

}  // namespace platdoc
