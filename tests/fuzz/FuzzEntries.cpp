#include "FuzzEntries.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "DocFile.h"
#include "ExpressionFunctions.h"
#include "Paginator.h"
#include "Printer.h"
#include "ProcessSettings.h"
#include "RenderCommand.h"
#include "TemplateLoader.h"
#include "VarsObj.h"
#include "WorkPlace.h"

namespace platdoc::fuzz {
namespace {

// The application lives for the whole process: libFuzzer calls the entry many times, and it is
// never destroyed, since the process exits past the point where Qt's own statics are gone.
void EnsureApplication() {
    static QApplication* app = nullptr;
    if (app) {
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(RenderMessageHandler);
    static int argc = 1;
    static char name[] = "platdoc-fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    ProcessSettings::Instance().SetDecimalSeparator(QLatin1Char('.'));
}

QString ScratchPath(const char* suffix) {
    return QDir::tempPath() + QStringLiteral("/platdoc-fuzz-%1%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QLatin1String(suffix));
}

// The input as a file of its own, removed again when the run ends.
class TScratchInput {
  public:
    TScratchInput(const uint8_t* data, size_t size, const char* suffix)
        : FPath(ScratchPath(suffix)) {
        QFile file(FPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        }
    }
    ~TScratchInput() {
        QFile::remove(FPath);
        QFile::remove(ScratchPath(".pdf"));
    }
    const QString& Path() const { return FPath; }

  private:
    QString FPath;
};

// The editor's tall sheet, loaded by `load`, then paginated and printed to a scratch PDF.
void BuildAndPrint(const std::function<bool(TTemplateLoader&)>& load) {
    TWorkPlace view;  // shows the sheet and owns it
    TSheet& sheet = view.Sheet();
    sheet.FullPage = false;
    sheet.NetTotal = 100;
    sheet.SetOutScaleNet(false);
    sheet.UpdateMetrics();
    TTemplateLoader loader(&sheet);
    loader.OnApplyPaper = nullptr;  // the printer keeps A4 between inputs
    loader.ProcessMessages = nullptr;
    try {
        if (!load(loader)) {
            return;
        }
        TPaginator paginator;
        const TPaginationSource source = loader.PaginationSource();
        paginator.Paginate(source);
        Printer().SetPdfOutput(ScratchPath(".pdf"));
        paginator.PrintPages(1);
    } catch (const std::exception&) {
        // A reader's error message: the run ends as the user would see it end.
    }
}

}  // namespace

int TemplateReaderInput(const uint8_t* data, size_t size) {
    EnsureApplication();
    const TScratchInput input(data, size, ".tpl");
    BuildAndPrint([&input](TTemplateLoader& loader) {
        if (!loader.LoadTemplate(input.Path())) {
            return false;
        }
        for (const auto& query : loader.Queries) {
            for (TVar* var : query->OutVars) {
                var->Values = QStringList{QStringLiteral("1"), QStringLiteral("2=50"),
                                          QStringLiteral("03.01.2001")};
            }
        }
        loader.BuildComponents();
        return true;
    });
    return 0;
}

int DocumentReaderInput(const uint8_t* data, size_t size) {
    EnsureApplication();
    const TScratchInput input(data, size, ".dcm");
    BuildAndPrint([&input](TTemplateLoader& loader) { return OpenDocument(loader, input.Path()); });
    return 0;
}

int TextSubstitutionInput(const uint8_t* data, size_t size) {
    EnsureApplication();
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .split(QLatin1Char('\n'));
    TQueList queries;
    auto query = std::make_unique<TQue>();
    query->Name = QStringLiteral("Q");
    const TVarKind kinds[] = {vkInteger, vkMoney, vkString, vkDate};
    const char* names[] = {"I", "M", "S", "D"};
    for (int i = 0; i < 4; ++i) {
        auto* var = new TVar;
        var->Name = QLatin1String(names[i]);
        var->Kind = kinds[i];
        query->OutVars.Add(var);
    }
    int line = 1;
    for (TVar* var : query->OutVars) {
        for (; line < lines.size() && lines[line] != QLatin1String("-"); ++line) {
            var->Values << lines[line];
        }
        ++line;
    }
    queries.push_back(std::move(query));
    TVarList docVars(true);
    auto* number = new TVar;
    number->Name = QStringLiteral("Номер");
    number->Kind = vkString;
    number->Value = QStringLiteral("17");
    docVars.Add(number);

    TExpressionFunctions fun;
    fun.Init(&queries);
    try {
        fun.SetCounters(lines.value(line), lines.value(line + 1));
    } catch (const std::exception&) {
        // a counter that is no number: the counters stay 0
    }
    const QString text = lines.value(0);
    try {
        RewriteEditorText(text, queries, docVars, fun, true, fun.Module()->RowNumber);
        RewriteHeaderFooterText(text, queries, docVars, fun);
    } catch (const std::exception&) {
        // a date variable that is no date: reported, the text stays
    }
    fun.Done();
    return 0;
}

TFuzzEntry EntryByName(const char* name) {
    if (std::strcmp(name, "template") == 0) {
        return TemplateReaderInput;
    }
    if (std::strcmp(name, "document") == 0) {
        return DocumentReaderInput;
    }
    if (std::strcmp(name, "substitution") == 0) {
        return TextSubstitutionInput;
    }
    return nullptr;
}

}  // namespace platdoc::fuzz
