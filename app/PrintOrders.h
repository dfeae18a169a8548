#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platdoc {

class IRunHost;

// The progress text of printing several orders.
extern const QString kPrintingOrdersText;  // "идет печать платежных поручений..."

// What became of printing several orders.
struct TOrdersPrinted {
    int Printed = 0;       // orders that went onto the paper or into the file
    QStringList Failures;  // one line for each order that did not: "№ 12 от 31.12.2026: why"
    QStringList Warnings;  // what the printed orders warned of, one line each, named likewise
    bool Cancelled =
        false;  // the host stopped it: the orders after stay unprinted, the file unwritten
};

// Prints the orders with these keys, in this order, from their records as saved (the values
// the order window prints), through the order template. With pdfFile every order goes into that
// one file, page after page, written once at the end through the output writer; else each order
// is one job on the queue. An order that cannot be read or made is named in Failures with the
// reason and the others are printed all the same; a file that cannot be written fails them all.
// The host (when given) is told the orders' progress and asked between orders whether to stop.
TOrdersPrinted PrintOrders(const QString& connectStr, const QString& templateName,
                           const QList<int>& ids, const QString& pdfFile, const QString& queue,
                           const QString& pdfTitle, IRunHost* host = nullptr);

}  // namespace platdoc
