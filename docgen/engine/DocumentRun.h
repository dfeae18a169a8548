#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "Paginator.h"
#include "QueryMaker.h"

namespace platdoc {

class TSheet;
class TTemplateLoader;
class TODBCEnvironment;
class TODBCConnection;
class TODBCStatement;
class TPrintDevice;
class IProgress;

// The progress text while a run's pages go to its device.
extern const QString kPrintingPagesText;  // "идет печать..."

// The generator's own connection and statement, set up as every document run uses them.
void ConfigureGeneratorConnection(TODBCConnection& connection, TODBCEnvironment* environment);
void ConfigureGeneratorStatement(TODBCStatement& statement, TODBCConnection* connection);

// The editor's sheet as a run starts it, and as it is emptied again for the next document.
void PrepareDocumentSheet(TSheet& sheet);
void ClearDocumentSheet(TSheet& sheet);

// Builds a document from a template on the loader's sheet: loads it, gives the host's
// parameters to the document variables, runs the queries (host-answered ones through
// onExecuteQuery), then reads the components. False when the template could not be loaded or
// the user declined a large result (declined tells which).
// The value of a document variable the parameters do not give (its name, its 0-based place);
// none leaves it empty.
using TAskParameter = std::function<std::optional<QString>(const QString& name, int index)>;

bool BuildDocument(TTemplateLoader& loader, const QString& templateName, const QStringList& params,
                   TODBCStatement* statement, IQueryProgress* progress,
                   const TExecuteQueryEvent& onExecuteQuery, bool& declined,
                   const TAskParameter& askParameter = {});

// A document made and printed without any window: its sheet, what was read into it, and the
// generator's connection. Layout and printing use the given device, else the current one.
class TDocumentRun {
  public:
    explicit TDocumentRun(TPrintDevice* device = nullptr);
    ~TDocumentRun();
    TDocumentRun(const TDocumentRun&) = delete;
    TDocumentRun& operator=(const TDocumentRun&) = delete;

    TSheet& Sheet() const { return *FSheet; }
    TTemplateLoader& Loader() const { return *FLoader; }

    // Opens the connection; an empty string leaves it closed (only queries needing it fail). A
    // refused connection raises its error.
    void Connect(const QString& connectionString);
    bool Build(const QString& templateName, const QStringList& params,
               const TExecuteQueryEvent& onExecuteQuery, bool& declined);
    // As Build for a run that prints the document once and does nothing else with it: the
    // components are read by PrintAsRead, which prints each page as soon as it is finished and
    // takes a long table's rows as they are made, so that the table is never held whole. The
    // sheet keeps only what is left of the document.
    bool BuildForPrint(const QString& templateName, const QStringList& params,
                       const TExecuteQueryEvent& onExecuteQuery, bool& declined);
    // Prints one copy of what BuildForPrint prepared; false as Print.
    bool PrintAsRead();
    // Reads a document file; an unreadable one is reported and gives false.
    bool Open(const QString& fileName);

    // Prints on this paper instead of the template's (-1 keeps the template's of that code).
    void SetPaper(int paperSize, int orientation);

    TPaginationSource PaginationSource() const;
    // Paginates and prints the given number of copies on the sheet's device, as one job. False
    // when the device could not be opened or the job did not reach it. beforePrint sees the
    // pages first and may stop the print (false).
    bool Print(int copies, const std::function<bool(TPaginator&)>& beforePrint = {});
    // Paginates onto pages made by newPage (the engine's own sheets when unset) and gives them,
    // printing nothing; Cancelled() says when the host stopped it.
    std::unique_ptr<TPaginator> Layout(const std::function<std::unique_ptr<TSheet>()>& newPage);
    // The pages the last Print or Layout laid out for one copy.
    int PageCount() const { return FPageCount; }
    // Lays out and prints on this device from now on; null: the current one of the process.
    void SetDevice(TPrintDevice* device);
    // Long work (queries, inserting result rows, splitting tables) is told here; the host may
    // run its own event loop in it. Not owned; none: nobody is told.
    IProgress* Progress = nullptr;
    // Asked for each document variable the parameters do not give; none: it stays empty.
    TAskParameter AskParameter;
    // Asked between rows; true stops the work (Build and Print give false, Cancelled() says so).
    std::function<bool()> Cancel;
    bool Cancelled() const { return FCancelled; }
    // The printed document's title (the PDF's and the print job's); the generator's name when
    // empty.
    QString Title;

  private:
    // Has the loader tell Progress and ask Cancel between rows while a document is built.
    void WatchForCancel();
    // Stops watching and takes the built document's paper; false when it was not built or the run
    // was cancelled.
    bool FinishBuild(bool built);
    // Paginates the sheet on its device, telling the progress and asking Cancel between rows;
    // printing, each page is printed as soon as it is finished (false as PaginateAndPrint).
    bool Paginate(TPaginator& pages, bool printing = false);
    // Applies the paper and tells the splitting's progress, asking Cancel between rows.
    void ConnectPaginator(TPaginator& pages);

    std::unique_ptr<TODBCEnvironment> FEnvironment;
    std::unique_ptr<TODBCConnection> FConnection;
    std::unique_ptr<TODBCStatement> FStatement;
    std::unique_ptr<TSheet> FSheet;
    std::unique_ptr<TTemplateLoader> FLoader;
    int FPaperSize = -1, FOrientation = -1;
    int FPageCount = 0;
    bool FCancelled = false;
    bool FReadAsPrinted = false;  // BuildForPrint left the components to PrintAsRead
};

}  // namespace platdoc
