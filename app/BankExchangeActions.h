#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace platdoc {

// The file the clerk names in a dialog ("save" for a new file); empty when the dialog is
// cancelled. The windows ask through this seam so that tests can answer themselves.
using TFileChooser = std::function<QString(QWidget* parent, bool save, const QString& caption,
                                           const QString& suggested, const QString& filter)>;
TFileChooser& FileChooser();

// The windows' side of the exchange with the bank: each asks for its file, does its work and
// shows the outcome or the failure in a message box.

// The orders of the range, or only those of `ids`: orders that fail their checks are listed
// first and the clerk writes them anyway, leaves them out or stops. True when a file was written.
bool ExportOrdersToBank(QWidget* parent, const QString& connectStr, const QDate& from,
                        const QDate& to, const QList<int>& ids = {});
// Reads a statement and marks the orders it shows debited. True when any order was marked.
bool ImportBankStatement(QWidget* parent, const QString& connectStr);
// Replaces the BIK directory of the database with the one in the chosen file.
bool ImportBikDirectory(QWidget* parent, const QString& connectStr);

}  // namespace platdoc
