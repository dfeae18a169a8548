#include "DocumentRun.h"

#include "DocFile.h"
#include "ExpressionFunctions.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"
#include "PrintDevice.h"
#include "Progress.h"
#include "Sheet.h"
#include "TemplateLoader.h"

namespace platdoc {

const QString kPrintingPagesText = QStringLiteral("идет печать...");

void ConfigureGeneratorConnection(TODBCConnection& connection, TODBCEnvironment* environment) {
    connection.SetODBCEnvironment(environment);
    connection.SetConnectionMethod(cmDriverConnect);
    connection.SetLoginTimeOut(15);
    connection.SetTraceFileName(QStringLiteral("\\SQL.LOG"));
    // Kept as a setting only: the run's connection string decides the database.
    connection.SetQualifier(QStringLiteral("b1"));
    connection.SetUseQualifier(false);
}

// The result set is read once, forwards and one row at a time, so values needed later have to be
// stored as the rows pass.
void ConfigureGeneratorStatement(TODBCStatement& statement, TODBCConnection* connection) {
    statement.SetODBCConnection(connection);
    statement.SetUniDirectional(true);
    statement.SetCursorType(ctFORWARD_ONLY);
    statement.SetRowSetSize(1);
    statement.SetExecuteMethod(emExecDirect);
    statement.SetUniqueIndex(uiSQL_INDEX_UNIQUE);
    statement.SetAccuracy(acSQL_QUICK);
    statement.SetBufSizeForText(4096);
}

// Margins count in 1/26 inch: the left one, 20, is 20/26 inch, about 19.5 mm, and the other three,
// 10, are about 9.8 mm. ClearDocumentSheet does not set them again, so they carry over from here.
void PrepareDocumentSheet(TSheet& sheet) {
    sheet.SetOutScaleNet(true);
    sheet.SetBorderLeft(20);
    sheet.SetBorderRight(10);
    sheet.SetBorderTop(10);
    sheet.SetBorderBottom(10);
    sheet.SetNetConst(5);
    sheet.SetNetHeight(54);
    sheet.SetRoundKoef(3);
    sheet.SetHeaderAlignment(taLeftJustify);
    sheet.SetFooterAlignment(taLeftJustify);
    sheet.Font().Name = QStringLiteral("Arial");
    sheet.Font().Size = 12;
    sheet.SetScale(100);
}

void ClearDocumentSheet(TSheet& sheet) {
    sheet.SetScale(100);
    sheet.FullPage = false;
    sheet.NetTotal = 100;
    sheet.Repaint();

    // The font is changed as a copy and handed back whole through SetFont, so the sheet receives
    // all four attributes in one call.
    TDocFont font = sheet.Font();
    font.Name = QStringLiteral("Arial");
    font.Size = 12;
    font.Color = Qt::black;
    font.Style = 0;
    sheet.SetFont(font);
    sheet.HeaderHeight = 0;
    sheet.FooterHeight = 0;
    sheet.SetHeaderStr(QString());
    sheet.SetFooterStr(QString());
    sheet.SetHeaderAlignment(taLeftJustify);
    sheet.SetFooterAlignment(taLeftJustify);
    sheet.HeaderColor = Qt::white;
    sheet.FooterColor = Qt::white;
    sheet.HeaderFrameColor = Qt::black;
    sheet.FooterFrameColor = Qt::black;
    sheet.HeaderFrameLeft = sheet.HeaderFrameRight = sheet.HeaderFrameTop =
        sheet.HeaderFrameBottom = 0;
    sheet.FooterFrameLeft = sheet.FooterFrameRight = sheet.FooterFrameTop =
        sheet.FooterFrameBottom = 0;
}

namespace {

// Loads the template, gives the document variables their values and runs the queries.
bool PrepareDocument(TTemplateLoader& loader, const QString& templateName,
                     const QStringList& params, TODBCStatement* statement, IQueryProgress* progress,
                     const TExecuteQueryEvent& onExecuteQuery, bool& declined,
                     const TAskParameter& askParameter) {
    declined = false;
    if (!loader.LoadTemplate(templateName)) {
        return false;
    }
    AssignDocumentParams(loader.DocVars, params);
    if (askParameter) {
        for (int i = static_cast<int>(params.size()); i < loader.DocVars.Count(); ++i) {
            if (const std::optional<QString> value = askParameter(loader.DocVars[i]->Name, i)) {
                loader.DocVars[i]->Value = *value;
            }
        }
    }
    if (!RunDocumentQueries(loader.Queries, loader.DocVars, statement, progress, onExecuteQuery, {},
                            &loader.WP()->Diagnostics())) {
        declined = true;
        return false;
    }
    return true;
}

// The document keeps its header and footer as first printed, also in its saved file, which
// holds neither the queries nor the variables.
void SubstituteBands(TTemplateLoader& loader) {
    TSheet& sheet = *loader.WP();
    sheet.SetHeaderStr(
        SubstitutePageIndependent(sheet.HeaderStr(), loader.Queries, loader.DocVars, loader.Fun));
    sheet.SetFooterStr(
        SubstitutePageIndependent(sheet.FooterStr(), loader.Queries, loader.DocVars, loader.Fun));
}

// A header or footer numbering result rows shows the number the tables' rows left, known only
// once every component is read.
bool BandsNumberRows(const TSheet& sheet) {
    static const QString rowNumbering = QStringLiteral("нумерация_выборки");
    return sheet.HeaderStr().contains(rowNumbering, Qt::CaseInsensitive) ||
           sheet.FooterStr().contains(rowNumbering, Qt::CaseInsensitive);
}

}  // namespace

bool BuildDocument(TTemplateLoader& loader, const QString& templateName, const QStringList& params,
                   TODBCStatement* statement, IQueryProgress* progress,
                   const TExecuteQueryEvent& onExecuteQuery, bool& declined,
                   const TAskParameter& askParameter) {
    if (!PrepareDocument(loader, templateName, params, statement, progress, onExecuteQuery,
                         declined, askParameter)) {
        return false;
    }
    loader.BuildComponents();
    SubstituteBands(loader);
    return true;
}

TDocumentRun::TDocumentRun(TPrintDevice* device)
    : FEnvironment(std::make_unique<TODBCEnvironment>()),
      FConnection(std::make_unique<TODBCConnection>()),
      FStatement(std::make_unique<TODBCStatement>()),
      FSheet(std::make_unique<TSheet>()) {
    FSheet->SetDevice(device);
    ConfigureGeneratorConnection(*FConnection, FEnvironment.get());
    ConfigureGeneratorStatement(*FStatement, FConnection.get());
    PrepareDocumentSheet(*FSheet);
    FLoader = std::make_unique<TTemplateLoader>(FSheet.get());
    ClearDocumentSheet(*FSheet);
    FLoader->Clear();
}

TDocumentRun::~TDocumentRun() {
    // The components would call the loader while they go.
    FSheet->TextHost = nullptr;
    FLoader.reset();
    FSheet.reset();
}

void TDocumentRun::Connect(const QString& connectionString) {
    // The old connection is closed before its string changes. With an empty string the method
    // stops there, leaving the run disconnected.
    FConnection->SetConnected(false);
    FConnection->SetConnectionString(connectionString);
    if (!connectionString.isEmpty()) {
        FConnection->Connect();
    }
}

void TDocumentRun::WatchForCancel() {
    FLoader->Progress = Progress;
    FLoader->ProcessMessages = [this] {
        if (Cancel && Cancel()) {
            FCancelled = true;
            FLoader->AbortRequested = true;
        }
    };
}

bool TDocumentRun::FinishBuild(bool built) {
    FLoader->ProcessMessages = nullptr;
    if (!built) {
        return false;
    }
    FPaperSize = FLoader->PaperSize;
    FOrientation = FLoader->Orientation;
    return !FLoader->AbortRequested;
}

bool TDocumentRun::Build(const QString& templateName, const QStringList& params,
                         const TExecuteQueryEvent& onExecuteQuery, bool& declined) {
    FCancelled = false;
    WatchForCancel();
    const bool built = BuildDocument(*FLoader, templateName, params, FStatement.get(), Progress,
                                     onExecuteQuery, declined, AskParameter);
    return FinishBuild(built);
}

bool TDocumentRun::BuildForPrint(const QString& templateName, const QStringList& params,
                                 const TExecuteQueryEvent& onExecuteQuery, bool& declined) {
    FCancelled = false;
    FReadAsPrinted = false;
    WatchForCancel();
    const bool built = PrepareDocument(*FLoader, templateName, params, FStatement.get(), Progress,
                                       onExecuteQuery, declined, AskParameter);
    if (built) {
        FLoader->ReadPageParts();
        FReadAsPrinted = !BandsNumberRows(*FLoader->WP());
        if (!FReadAsPrinted) {
            FLoader->ReadComponents();
        }
        SubstituteBands(*FLoader);
    }
    return FinishBuild(built);
}

bool TDocumentRun::PrintAsRead() {
    if (!FReadAsPrinted) {
        return Print(1);
    }
    FReadAsPrinted = false;
    TPaginator pages;
    ConnectPaginator(pages);
    TPaginationSource source = PaginationSource();
    source.Title = Title;
    source.Anchors = FLoader->ComponentAnchors();
    FCancelled = false;
    FLoader->Progress = Progress;
    FLoader->ProcessMessages = [this, &pages] {
        if (Cancel && Cancel()) {
            FCancelled = true;
            FLoader->AbortRequested = true;
            pages.AbortRequested = true;
        }
    };
    FLoader->OnComponentRead = [this, &pages](TSheetComponent& component, bool whole) {
        pages.TakeComponent(component, whole);
        if (pages.AbortRequested) {
            FLoader->AbortRequested = true;  // the pages cannot go out: reading on is in vain
        }
    };
    struct Reset {
        TTemplateLoader& Loader;
        ~Reset() {
            Loader.ProcessMessages = nullptr;
            Loader.OnComponentRead = nullptr;
        }
    } reset{*FLoader};
    pages.BeginPrinting(source);
    FLoader->ReadComponents();
    if (FLoader->AbortRequested) {
        pages.AbortRequested = true;
    }
    const bool printed = pages.EndPrinting();
    FPageCount = pages.PageCount();
    return printed && !FCancelled;
}

bool TDocumentRun::Open(const QString& fileName) {
    if (!OpenDocument(*FLoader, fileName)) {
        return false;
    }
    FPaperSize = FLoader->PaperSize;
    FOrientation = FLoader->Orientation;
    return true;
}

void TDocumentRun::SetDevice(TPrintDevice* device) {
    FSheet->SetDevice(device);
}

void TDocumentRun::SetPaper(int paperSize, int orientation) {
    if (paperSize != -1) {
        FPaperSize = paperSize;
    }
    if (orientation != -1) {
        FOrientation = orientation;
    }
    // A document file saved before printing records the paper it is printed on.
    FSheet->Device().ApplyPaper(paperSize, orientation);
}

TPaginationSource TDocumentRun::PaginationSource() const {
    return FLoader->PaginationSource(FPaperSize, FOrientation);
}

bool TDocumentRun::Paginate(TPaginator& pages, bool printing) {
    ConnectPaginator(pages);
    TPaginationSource source = PaginationSource();
    source.Title = Title;
    FCancelled = false;
    bool printed = true;
    if (printing) {
        printed = pages.PaginateAndPrint(source);
    } else {
        pages.Paginate(source);
    }
    pages.OnSplitStart = nullptr;
    pages.OnSplitStep = nullptr;
    pages.OnSplitEnd = nullptr;
    pages.OnApplyPaper = nullptr;
    FPageCount = pages.PageCount();
    return printed;
}

void TDocumentRun::ConnectPaginator(TPaginator& pages) {
    TPrintDevice& device = FSheet->Device();
    pages.OnApplyPaper = [&device](int paperSize, int orientation) {
        device.ApplyPaper(paperSize, orientation);
    };
    pages.OnSplitStart = [this](int maximum) {
        if (Progress) {
            Progress->ShowProgress(kSplittingTableText, maximum, 0);
        }
    };
    pages.OnSplitStep = [this, &pages](int position) {
        if (Progress) {
            Progress->SetProgressPosition(position);
        }
        if (Cancel && Cancel()) {
            FCancelled = true;
            pages.AbortRequested = true;
        }
    };
    pages.OnSplitEnd = [this] {
        if (Progress) {
            Progress->HideProgress();
        }
    };
}

std::unique_ptr<TPaginator> TDocumentRun::Layout(
    const std::function<std::unique_ptr<TSheet>()>& newPage) {
    auto pages = std::make_unique<TPaginator>();
    if (newPage) {
        pages->NewPage = newPage;
    }
    Paginate(*pages);
    return pages;
}

bool TDocumentRun::Print(int copies, const std::function<bool(TPaginator&)>& beforePrint) {
    TPaginator pages;
    if (!beforePrint && copies <= 1) {
        // Nobody looks at the pages first: each goes out as soon as it is finished.
        return Paginate(pages, true) && !FCancelled;
    }
    Paginate(pages);
    if (FCancelled) {
        return false;
    }
    if (beforePrint && !beforePrint(pages))
        return false;
    if (!Progress) {
        return pages.PrintPages(copies);
    }
    // The pages going to the device are most of a long run: their count is its progress.
    Progress->ShowProgress(kPrintingPagesText, std::max(1, copies) * pages.PageCount(), 0);
    struct HideOnExit {
        IProgress* Shown;
        ~HideOnExit() { Shown->HideProgress(); }
    } hide{Progress};
    pages.OnPagePrinted = [this](int printed, int) { Progress->SetProgressPosition(printed); };
    return pages.PrintPages(copies);
}

}  // namespace platdoc
