/*
 * Runs the clerk's side of the bank exchange: exporting orders, importing a statement and
 * importing the BIK directory. The three actions share one course: HasRight checks the right
 * first, then RunNeedingRight runs the work, which asks for a file through FileChooser and ends
 * with a message box. Failures are shown there and do not reach the caller, who gets only a bool
 * set inside the work at the point where the result became real. A cancelled dialog leaves it
 * false.
 */
#include "BankExchangeActions.h"

#include <QDir>

#include "BankExchange.h"
#include "BankTable.h"
#include "BikDirectory.h"
#include "DocFileDialogs.h"
#include "OrderSignatures.h"
#include "Prompt.h"
#include "ServerRights.h"

namespace platdoc {

namespace {

const QString ExportCaption = QStringLiteral("Выгрузка в банк");
const QString StatementCaption = QStringLiteral("Выписка банка");
const QString DirectoryCaption = QStringLiteral("Справочник БИК");
const QString ExchangeFilter = QStringLiteral("Файлы обмена с банком (*.txt);;Все файлы (*)");

QString DialogChooser(QWidget* parent, bool save, const QString& caption, const QString& suggested,
                      const QString& filter) {
    // Gives AskFileName the signature of TFileChooser, so it can serve as the default behind
    // FileChooser().
    return AskFileName(parent, save, caption, suggested, filter);
}

void ShowInformation(const QString& caption, const QString& text) {
    Prompt().Show(PromptKind::Information, PromptButtons::Ok, caption, text);
}

// At most this many lines of a list in a box; the rest is counted.
QString Listed(const QStringList& lines, int most = 15) {
    // With 18 lines and the default limit the box shows 15 and then "… и еще 3", so a long list
    // cannot outgrow the screen.
    QStringList shown = lines.mid(0, most);
    if (lines.size() > most) {
        shown << QStringLiteral("… и еще %1").arg(lines.size() - most);
    }
    return shown.join(QLatin1Char('\n'));
}

// The user may do what needs `right`; otherwise says which right is missing.
bool HasRight(const QString& caption, const QString& connectStr, TRight right) {
    bool has = false;
    // False here means the rights could not be read and that error has already been shown, so no
    // second box about a missing right follows.
    if (!RunShowingErrors(caption, [&] { has = ReadSessionRights(connectStr).Has(right); })) {
        return false;
    }
    if (!has) {
        ShowError(caption, MissingRightText(right));
    }
    return has;
}

// Runs an action that needs `right`; the server's refusal is told as the missing right.
bool RunNeedingRight(const QString& caption, TRight right, const std::function<void()>& action) {
    return RunShowingErrors(caption, [&] {
        // The inner catch has to sit inside RunShowingErrors: it rewords the failure first, and
        // the outer call then shows the new text. HasRight has passed by this time, but the server
        // may still refuse a particular statement.
        try {
            action();
        } catch (const Exception& failure) {
            throw Exception(RefusalText(failure, right));
        }
    });
}

// Orders go to the bank with both signatures: the unsigned go too only when the user says so.
// False when the export is cancelled or nothing is left.
bool ConfirmUnsignedOrders(const QString& connectStr, std::vector<TBankOrder>& orders) {
    QList<int> ids;
    for (const TBankOrder& order : orders) {
        ids.append(order.Id);
    }
    // Asks about all the orders in one call instead of once for each.
    const QSet<int> signedOrders = TOrderSignatures(connectStr).SignedAmong(ids);
    QStringList unsignedOrders;
    for (const TBankOrder& order : orders) {
        if (!signedOrders.contains(order.Id)) {
            unsignedOrders << order.Title();
        }
    }
    if (unsignedOrders.isEmpty()) {
        return true;
    }
    const PromptAnswer answer = Prompt().Show(
        PromptKind::Warning, PromptButtons::YesNoCancel, ExportCaption,
        QStringLiteral("Не подписаны руководителем и главным бухгалтером:\n%1\n\nВыгрузить их "
                       "тоже? («Нет» — выгрузить только подписанные)")
            .arg(Listed(unsignedOrders)));
    if (answer == PromptAnswer::Cancel) {
        return false;
    }
    // "No" removes the unsigned orders from the caller's own vector and keeps the rest in order;
    // "Yes" leaves it whole. If none of three orders is signed, "No" empties the list and the
    // result is false, which ends the export.
    if (answer == PromptAnswer::No) {
        orders.erase(
            std::remove_if(orders.begin(), orders.end(),
                           [&](const TBankOrder& o) { return !signedOrders.contains(o.Id); }),
            orders.end());
    }
    return !orders.empty();
}

}  // namespace

TFileChooser& FileChooser() {
    // One chooser for the whole program, made on first use. It is returned by reference, so a
    // replacement assigned to it serves all three actions until it is replaced again.
    static TFileChooser chooser = DialogChooser;
    return chooser;
}

bool ExportOrdersToBank(QWidget* parent, const QString& connectStr, const QDate& from,
                        const QDate& to, const QList<int>& ids) {
    bool written = false;
    if (!HasRight(ExportCaption, connectStr, TRight::BankExchange)) {
        return false;
    }
    // The returned bool is not needed: written stays false on each early return and on a failure
    // before the file is complete.
    RunNeedingRight(ExportCaption, TRight::BankExchange, [&] {
        std::vector<TBankOrder> orders = OrdersForBank(connectStr, from, to, ids);
        if (orders.empty()) {
            ShowInformation(ExportCaption, QStringLiteral("Нет поручений для выгрузки за %1–%2")
                                               .arg(from.toString(QStringLiteral("dd.MM.yyyy")),
                                                    to.toString(QStringLiteral("dd.MM.yyyy"))));
            return;
        }
        QStringList failing;
        // Faulty orders are dealt with before the signatures, so the clerk is not asked about the
        // signature of an order just left out.
        for (const TBankOrder& order : orders) {
            if (!order.Problems.isEmpty()) {
                failing << order.Title() + QStringLiteral(": ") +
                               order.Problems.join(QStringLiteral("; "));
            }
        }
        if (!failing.isEmpty()) {
            const PromptAnswer answer = Prompt().Show(
                PromptKind::Warning, PromptButtons::YesNoCancel, ExportCaption,
                QStringLiteral("Поручения с ошибками в реквизитах:\n%1\n\nВыгрузить их тоже? "
                               "(«Нет» — выгрузить без них)")
                    .arg(Listed(failing)));
            if (answer == PromptAnswer::Cancel) {
                return;
            }
            if (answer == PromptAnswer::No) {
                orders.erase(
                    std::remove_if(orders.begin(), orders.end(),
                                   [](const TBankOrder& o) { return !o.Problems.isEmpty(); }),
                    orders.end());
                if (orders.empty()) {
                    return;
                }
            }
        }
        if (!ConfirmUnsignedOrders(connectStr, orders)) {
            return;
        }
        // The file name is asked for last, once the set of orders is settled, so stopping at an
        // earlier question leaves nothing on disk.
        const QString path =
            FileChooser()(parent, true, ExportCaption, QDir::home().filePath(DefaultBankFileName()),
                          ExchangeFilter);
        if (path.isEmpty()) {
            return;
        }
        // Both lists are filled in one pass over the same orders, so the ids marked as sent are
        // exactly those written to the file.
        std::vector<TExchangeOrder> values;
        QList<int> sent;
        for (const TBankOrder& order : orders) {
            values.push_back(order.Order);
            sent.append(order.Id);
        }
        // The file comes before the marks: if writing throws, no order is marked as sent. written
        // is set between the two, so a failure in marking still returns true, as the file does
        // exist by then.
        WriteClientBankFile(path, BankFileHeader(from, to), values);
        written = true;
        MarkOrdersSent(connectStr, sent, QDate::currentDate());
        ShowInformation(
            ExportCaption,
            QStringLiteral("Выгружено поручений: %1\nв файл %2").arg(values.size()).arg(path));
    });
    return written;
}

bool ImportBankStatement(QWidget* parent, const QString& connectStr) {
    bool marked = false;
    if (!HasRight(StatementCaption, connectStr, TRight::BankExchange)) {
        return false;
    }
    RunNeedingRight(StatementCaption, TRight::BankExchange, [&] {
        const QString path =
            FileChooser()(parent, false, StatementCaption, QDir::homePath(), ExchangeFilter);
        if (path.isEmpty()) {
            return;
        }
        const TStatementResult result = ImportBankStatementFile(connectStr, path);
        // Set as soon as the import has returned, when its transaction is already committed, so
        // the caller learns of the marks whatever happens to the report below.
        marked = result.Executed > 0;
        QString text = QStringLiteral("Отмечено исполненными: %1").arg(result.Executed);
        if (result.Repeated > 0) {
            text += QStringLiteral("\nПовторные копии документов, учтены один раз: %1")
                        .arg(result.Repeated);
        }
        // Pointers spare copying the lists, and result outlives them. An empty list gets no
        // heading; one of 20 lines gets its heading with (20), 15 lines and a count of the other
        // 5.
        const std::pair<QString, const QStringList*> lists[] = {
            {QStringLiteral("Поступления на счет"), &result.Incoming},
            {QStringLiteral("Не сопоставлены с поручениями"), &result.Unmatched},
            {QStringLiteral("Расхождения в выписке"), &result.Problems}};
        for (const auto& [caption, lines] : lists) {
            if (!lines->isEmpty()) {
                text += QStringLiteral("\n\n%1 (%2):\n%3")
                            .arg(caption)
                            .arg(lines->size())
                            .arg(Listed(*lines));
            }
        }
        ShowInformation(StatementCaption, text);
    });
    return marked;
}

// Needs the right to the directories, not the one to the bank exchange that the other two actions
// ask for.
bool ImportBikDirectory(QWidget* parent, const QString& connectStr) {
    bool imported = false;
    if (!HasRight(DirectoryCaption, connectStr, TRight::Directories)) {
        return false;
    }
    RunNeedingRight(DirectoryCaption, TRight::Directories, [&] {
        const QString path =
            FileChooser()(parent, false, DirectoryCaption, QDir::homePath(),
                          QStringLiteral("Справочник БИК (*.xml *.zip);;Все файлы (*)"));
        if (path.isEmpty()) {
            return;
        }
        // Read whole before the table is touched: a broken file changes nothing.
        const TBikDirectory directory = ReadBikDirectoryFile(path);
        const TBankImportCounts counts = TBankTable(connectStr).Import(directory);
        // Reached only when Import has returned without an exception, so a cancelled dialog, an
        // unreadable file or a refusal by the server leaves it false.
        imported = true;
        ShowInformation(DirectoryCaption,
                        (directory.Changes ? QStringLiteral("Изменения справочника БИК: ")
                                           : QStringLiteral("Справочник БИК: ")) +
                            counts.Text());
    });
    return imported;
}

}  // namespace platdoc
