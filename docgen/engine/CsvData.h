#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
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

// Parses CSV text given in parts as it is read: fields separated by `separator`, double quotes
// around fields that hold it, quotes or line breaks, a doubled quote inside them. Blank lines are
// skipped. Each record goes to OnRecord with the 1-based line it starts on, the header first.
class TCsvParser {
  public:
    explicit TCsvParser(QChar separator = QLatin1Char(',')) : FSeparator(separator) {}
    std::function<void(QStringList& record, int line)> OnRecord;
    void Feed(const QString& text);
    // The end of the text. Raises Exception with the line number for an unclosed quote.
    void Finish();

  private:
    void EndRecord();
    QChar FSeparator;
    QStringList FRecord;
    QString FField;
    bool FQuoted = false;
    bool FQuoteSeen = false;     // a quote inside quotes ended the last part: doubled or closing
    bool FFieldStarted = false;  // the field holds a character or a quoted part
    bool FAtRecordStart = true;
    int FLine = 1, FQuoteLine = 0, FRecordLine = 1;
};

// Parses CSV text as TCsvParser does, the first record being the header. Raises Exception with
// the line number for an unclosed quote.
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

// Why a CSV file cannot be read (the file named), or empty when it can be opened.
QString CsvFileProblem(const QString& fileName);

// A job's data source answering one host query from a CSV file read as ReadCsvFile reads it,
// but when the query runs and a part at a time, its rows going straight into the output
// variables as AppendCsvValues puts them: the file is never held whole. A part that is not
// UTF-8 has the file read again as Windows-1251 (the values read so far taken back); what
// reading finds goes to the run's findings, an unreadable file or an unclosed quote as an
// exception naming the file.
TDataSource CsvFileDataSource(const QString& fileName, const QString& queryName);

}  // namespace platdoc
