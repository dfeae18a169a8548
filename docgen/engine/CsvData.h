#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

#include "RenderJob.h"

namespace platdoc {

class TDiagnostics;
class TVarList;

// A table read from a CSV file: the header names the columns, one row per result row.
struct TCsvTable {
    QString File;  // where it was read from; empty for text given in memory
    QStringList Header;
    std::vector<QStringList> Rows;
    std::vector<int> RowLines;  // the 1-based line each row starts on
};

// Parses CSV text: fields separated by `separator`, double quotes around fields that hold it,
// quotes or line breaks, a doubled quote inside them. Blank lines are skipped. Raises Exception
// with the line number for an unclosed quote.
TCsvTable ParseCsv(const QString& text, QChar separator = QLatin1Char(','));

// Reads a CSV file as people save it: UTF-8 (with or without its mark), else Windows-1251;
// fields separated by "," or, when the header holds ";" and no ",", by ";". A guess that may be
// wrong (bytes that are no Cyrillic text in either encoding) is a warning of the findings.
// Raises Exception with the file for an unreadable file or an unclosed quote.
TCsvTable ReadCsvFile(const QString& fileName, TDiagnostics& found);

// Appends the table's values to the output variables whose names its header holds, one per
// row. A variable without a column gets an empty value per row, and the findings a warning
// naming the file, the column and the query. Money columns are read by the one money reader
// ("237750.80", "237 750,80") into the engine's money form ("237.750=80"); a text that is no
// amount stays as it is, with a warning at its line.
void AppendCsvValues(const TCsvTable& table, TVarList& varsOut, TDiagnostics* found = nullptr,
                     const QString& queryName = QString());

// A job's data source answering one host query from the table.
TDataSource CsvDataSource(const TCsvTable& table, const QString& queryName);

}  // namespace platdoc
