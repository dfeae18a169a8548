/*
 * Lets the clerk edit the organisation's accounts in a table and writes them back as a whole. The
 * constructor builds the table and the buttons and then loads the stored accounts; from there on
 * the table holds the edited rows, and Accounts reads them back into TOwnAccount values. Save
 * checks those, shows the problems if there are any, and otherwise stores them. FFilling marks the
 * moments when the program itself changes cells, so that the handler of the check marks answers to
 * the clerk alone.
 */
#include "OwnCompanyDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Prompt.h"
#include "ServerRights.h"

namespace platdoc {

namespace {

const QString kCaption = QStringLiteral("Реквизиты организации");
// The columns after the default's check box, with the widths of their longest usual values.
const std::pair<const char*, int> kColumns[] = {
    {"По умолчанию", 105}, {"Наименование", 200}, {"ИНН", 95}, {"КПП", 80},
    {"Счет", 160},         {"Банк", 200},         {"БИК", 80}, {"Корр. счет", 160},
};

// A cell without an item reads as empty text.
QString CellText(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

}  // namespace

TOwnCompanyDialog::TOwnCompanyDialog(const QString& connectStr, QWidget* parent)
    : QDialog(parent), FConnectStr(connectStr) {
    setObjectName(QStringLiteral("OwnCompanyDialog"));
    setWindowTitle(kCaption);
    Table = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
    Table->setObjectName(QStringLiteral("OwnAccounts"));
    Table->setAccessibleName(QStringLiteral("Счета организации"));
    // The eight columns add up to 1080 pixels, so the window opens 1120 wide.
    int width = 40;
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
        Table->setHorizontalHeaderItem(
            column, new QTableWidgetItem(QString::fromUtf8(kColumns[column].first)));
        Table->setColumnWidth(column, kColumns[column].second);
        width += kColumns[column].second;
    }
    Table->horizontalHeader()->setStretchLastSection(true);
    // The signal also comes for changes made by code. Without the FFilling test, a checked row put
    // in by AddRow could uncheck the rows before it.
    connect(Table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!FFilling && item->column() == 0 && item->checkState() == Qt::Checked) {
            DefaultChanged(item->row());
        }
    });

    AddButton = new QPushButton(QStringLiteral("&Добавить"), this);
    DeleteButton = new QPushButton(QStringLiteral("&Удалить"), this);
    SaveButton = new QPushButton(QStringLiteral("&Сохранить"), this);
    CancelButton = new QPushButton(QStringLiteral("&Отмена"), this);
    SaveButton->setDefault(true);
    connect(AddButton, &QPushButton::clicked, this, [this] {
        // The first row of an empty table starts as the default; the row count is read before the
        // row is added.
        AddRow(TOwnAccount{QString(), QString(), QString(), QString(), QString(), QString(),
                           QString(), Table->rowCount() == 0});
        Table->setCurrentCell(Table->rowCount() - 1, 1);
        Table->editItem(Table->currentItem());
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        // The current row is -1 when there is none. Deleting the default row leaves no mark in the
        // table, and SaveOwnAccounts then marks the first row.
        if (Table->currentRow() >= 0) {
            Table->removeRow(Table->currentRow());
        }
    });
    // A failed save keeps the dialog open with the rows as typed.
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        if (Save()) {
            accept();
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table, 1);
    layout->addLayout(buttons);
    resize(width, 260);

    // Loading comes last because SetAccounts fills the table built above.
    RunShowingErrors(kCaption, [this] { SetAccounts(ReadOwnAccounts(FConnectStr)); });
}

void TOwnCompanyDialog::AddRow(const TOwnAccount& account) {
    FFilling = true;
    const int row = Table->rowCount();
    Table->insertRow(row);
    auto* check = new QTableWidgetItem;
    // The flags leave out editing: this column is a check mark and takes no text.
    check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    check->setCheckState(account.Default ? Qt::Checked : Qt::Unchecked);
    Table->setItem(row, 0, check);
    const QString values[] = {account.Name,     account.Inn, account.Kpp,        account.Account,
                              account.BankName, account.Bik, account.BankAccount};
    // The values follow the order of kColumns after the check box, and Accounts reads the same
    // positions. A new column has to be added in all three places.
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i) {
        Table->setItem(row, i + 1, new QTableWidgetItem(values[i]));
    }
    FFilling = false;
}

void TOwnCompanyDialog::DefaultChanged(int row) {
    // One default: checking a row unchecks the others.
    FFilling = true;
    for (int other = 0; other < Table->rowCount(); ++other) {
        if (other != row && Table->item(other, 0)) {
            Table->item(other, 0)->setCheckState(Qt::Unchecked);
        }
    }
    FFilling = false;
}

void TOwnCompanyDialog::SetAccounts(const std::vector<TOwnAccount>& accounts) {
    // Dropping the rows first makes a second call replace the accounts instead of adding to them.
    Table->setRowCount(0);
    for (const TOwnAccount& account : accounts) {
        AddRow(account);
    }
}

std::vector<TOwnAccount> TOwnCompanyDialog::Accounts() const {
    std::vector<TOwnAccount> accounts;
    for (int row = 0; row < Table->rowCount(); ++row) {
        TOwnAccount account;
        account.Default = Table->item(row, 0) && Table->item(row, 0)->checkState() == Qt::Checked;
        account.Name = CellText(Table, row, 1);
        account.Inn = CellText(Table, row, 2);
        account.Kpp = CellText(Table, row, 3);
        account.Account = CellText(Table, row, 4);
        account.BankName = CellText(Table, row, 5);
        account.Bik = CellText(Table, row, 6);
        account.BankAccount = CellText(Table, row, 7);
        accounts.push_back(account);
    }
    return accounts;
}

bool TOwnCompanyDialog::Save() {
    const std::vector<TOwnAccount> accounts = Accounts();
    const QString problems = OwnAccountProblems(accounts);
    if (!problems.isEmpty()) {
        ShowError(kCaption, QStringLiteral("Реквизиты не сохранены:\n") + problems);
        return false;
    }
    return RunShowingErrors(kCaption, [&] {
        // The failure is thrown again with the text RefusalText makes of it for the Directories
        // right, and RunShowingErrors then reports that text.
        try {
            SaveOwnAccounts(FConnectStr, accounts);
        } catch (const Exception& failure) {
            throw Exception(RefusalText(failure, TRight::Directories));
        }
    });
}

}  // namespace platdoc
