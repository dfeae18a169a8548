#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Diagnostics.h"
#include "QueryMaker.h"

namespace platdoc {

class TPaginator;
class TPrintDevice;
class TSheet;
class TVarList;

// Rows of a host-answered query: appends one value per result row to the output variables it
// knows, and reports to the findings what it could not give (a missing column, say).
using TDataSource = std::function<void(TVarList& varsOut, TDiagnostics& diagnostics)>;
// The same for any query by its name (a host that answers every query itself).
using TNamedDataSource =
    std::function<void(const QString& name, TVarList& varsOut, TDiagnostics& diagnostics)>;

// One document to make and print: from a template with its parameters and data, or from a saved
// document file, to a PDF file or a device, and optionally to a document file.
// What a run tells its host as it goes and asks of it, beside its findings. Every call has a
// default: a host implements what it shows.
class IRunHost : public IDiagnosticsHost {
  public:
    // Long work: `text` names it ("идет вставка выборки в таблицу..."), at `position` of
    // `maximum` steps; called between rows, so a host with a window may run its own event loop.
    virtual void Progress(const QString& text, int position, int maximum) {
        (void)text;
        (void)position;
        (void)maximum;
    }
    // The value of a template parameter the job does not give (its name, its 0-based place);
    // none leaves it empty.
    virtual std::optional<QString> MissingParameter(const QString& name, int index) {
        (void)name;
        (void)index;
        return std::nullopt;
    }
    // Asked between rows: true stops the run, which then fails with "the run was cancelled"
    // and writes nothing more.
    virtual bool Cancelled() { return false; }
};

struct TRenderJob {
    QString TemplateName;  // the template to build from, or
    QString DocumentFile;  // a saved document (.dcm) to print as it was saved
    QStringList Params;    // the template's document variables, by position
    // The database the template's stored-procedure and builder queries run on; empty: none.
    QString ConnectionString;
    // Host-answered queries by their name; one that none answers has no rows.
    std::map<QString, TDataSource> DataSources;
    // Answers the host queries DataSources has no entry for; none: they have no rows.
    TNamedDataSource OtherSources;
    QString PdfFile;  // written whole at the end of printing; an earlier file stays until then
    // A device of the caller's (a print queue) printed on as well, after the PDF; not owned.
    TPrintDevice* Device = nullptr;
    // Sees the pages laid out for the device before they go there and may stop them (false).
    std::function<bool(TPaginator&)> BeforePrint;
    // The laid-out document handed to the host (a preview that shows its pages and prints them
    // later) instead of printing it on Device, which the pages are laid out for (the current one
    // of the process when none). Called once, only when the run succeeded; the host owns the
    // pages from then, and nothing in them refers to the job any more.
    std::function<void(std::unique_ptr<TPaginator> pages)> KeepPages;
    // Makes the kept pages (controls a preview can show); the engine's own sheets when unset.
    std::function<std::unique_ptr<TSheet>()> NewPage;
    QString DcmFile;  // the document saved to this file as well; empty: not
    int Copies = 1;
    QString Title;  // the print job's and the PDF's title; the generator's name when empty
    // The paper of this job, printer codes; -1: the template's (or the document's).
    int PaperSize = -1, Orientation = -1;
    // Told of each finding as it is made and asked whether to go on; none: the result keeps
    // them and the run goes on.
    IRunHost* Host = nullptr;
};

struct TRenderResult {
    bool Ok = false;  // everything asked was made and written; no error was found
    int Pages = 0;    // pages of one copy
    std::vector<TDiagnostic> Diagnostics;
};

// Runs the job start to end on its own sheet, connection and device: nothing it uses is shared
// with another job, so jobs may run on several threads at once. Every failure is an error of the
// result with its file and line where known, every doubt a warning; nothing is asked of a user.
TRenderResult RunRenderJob(const TRenderJob& job);

}  // namespace platdoc
