#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTextStream>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CheckCommand.h"
#include "DataFolders.h"
#include "ExchangeCommands.h"
#include "HistoryCommand.h"
#include "MainFrm.h"
#include "PrintOrderCommand.h"
#include "QtPrompt.h"
#include "QtTranslations.h"
#include "RenderCommand.h"
#include "StartUp.h"
#include "WordsCommand.h"

namespace {

// What a subcommand needs before it runs.
enum TCommandNeeds {
    cnCore,       // no display and no widgets
    cnGui,        // the generator's engine on the offscreen platform: fonts and painting only
    cnOffscreen,  // widgets and the printer on the offscreen platform, without a display
};

using TCommandHandler = int (*)(const QStringList& args, QTextStream& out, QTextStream& err);

struct TSubcommand {
    const char* Name;
    const char* Help;  // one line for --help
    TCommandNeeds Needs;
    TCommandHandler Run;
};

// Adding a subcommand is adding its line here.
const TSubcommand Subcommands[] = {
    {"words", "AMOUNT [--currency RUB|USD|DM] [--no-minor]: the amount in words", cnCore,
     platdoc::RunWordsCommand},
    {"render", "TEMPLATE ... (--pdf FILE | --dcm FILE): a document without a display", cnGui,
     platdoc::RunRenderCommand},
    {"print-order", "--id N --pdf FILE: prints a saved payment order to a PDF file", cnOffscreen,
     platdoc::RunPrintOrderCommand},
    {"check",
     "KIND VALUE [--bik BIK]: checks one requisite (inn, kpp, bik, account, corr, kbk, "
     "oktmo, uin)",
     cnCore, platdoc::RunCheckCommand},
    {"export",
     "--from DD.MM.YYYY --to DD.MM.YYYY [--id N]... --out FILE [--skip-invalid]: orders to the "
     "bank's exchange file",
     cnCore, platdoc::RunExportCommand},
    {"import-statement", "FILE: marks the orders the bank's statement shows executed", cnCore,
     platdoc::RunImportStatementCommand},
    {"bik", "import FILE.xml | show BIK: the Bank of Russia's BIK directory", cnCore,
     platdoc::RunBikCommand},
    {"history", "--id N: every change of a payment order, who made it and when", cnCore,
     platdoc::RunHistoryCommand},
};

const TSubcommand* FindSubcommand(const char* name) {
    for (const TSubcommand& command : Subcommands) {
        if (std::strcmp(command.Name, name) == 0) {
            return &command;
        }
    }
    return nullptr;
}

void WriteUsage(QTextStream& stream) {
    stream << "usage: platdoc [SUBCOMMAND ARGUMENTS...]\n"
              "Without a subcommand platdoc opens its window on the payment orders.\n"
              "\n"
              "Subcommands:\n";
    for (const TSubcommand& command : Subcommands) {
        stream << "  " << QString::fromLatin1(command.Name).leftJustified(12) << ' ' << command.Help
               << '\n';
    }
    stream << "\n"
              "Options:\n"
              "  --help       this text\n"
              "  --version    the program's version\n";
    stream.flush();
}

int RunSubcommand(const TSubcommand& command, int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (command.Needs == cnCore) {
        QCoreApplication core(argc, argv);
        return command.Run(core.arguments().mid(2), out, err);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(platdoc::RenderMessageHandler);
    if (command.Needs == cnGui) {
        QGuiApplication app(argc, argv);
        return command.Run(app.arguments().mid(2), out, err);
    }
    QApplication app(argc, argv);
    return command.Run(app.arguments().mid(2), out, err);
}

// The installed icon for the taskbar and the window corners: from the icon theme, else from the
// installation's own icon folder (a prefix the desktop does not search).
QIcon InstalledIcon() {
    const QString id = QStringLiteral("org.platdoc.platdoc");
    QIcon icon = QIcon::fromTheme(id);
    if (!icon.isNull()) {
        return icon;
    }
    const QString hicolor =
        QDir::cleanPath(platdoc::SharedDataDirectory(platdoc::ExecutableDirectory()) +
                        QStringLiteral("../icons/hicolor"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file =
            QStringLiteral("%1/%2x%2/apps/%3.png").arg(hicolor, QString::number(size), id);
        if (QFileInfo(file).isFile()) {
            icon.addFile(file, QSize(size, size));
        }
    }
    return icon;
}

// True when the windows have a display to open on: a platform plugin that needs none (offscreen,
// vnc) was chosen, or an X or Wayland display is named. Without one Qt would abort.
bool HasDisplay() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland"))) {
        return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int RunWindows(int argc, char** argv) {
    if (!HasDisplay()) {
        QStringList names;
        for (const TSubcommand& command : Subcommands) {
            names << QString::fromLatin1(command.Name);
        }
        QTextStream err(stderr);
        err << "platdoc: no display (DISPLAY and WAYLAND_DISPLAY are unset) for the windows; "
               "these subcommands work without one: "
            << names.join(QStringLiteral(", ")) << " (platdoc --help)\n";
        return 1;
    }
    QApplication app(argc, argv);
    platdoc::InstallQtRussianTranslations();
    // The program's display name: the window manager shows it with the main window's caption.
    QApplication::setApplicationDisplayName(platdoc::ReadStartUpSettings().ApplicationTitle);
    // Lets the desktop match the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.platdoc.platdoc"));
    QApplication::setWindowIcon(InstalledIcon());
    platdoc::SetPrompt(std::make_unique<platdoc::QtPrompt>());

    platdoc::TFormMain mainForm;
    // Closing the main window ends the program even while other top-level windows are open.
    QObject::connect(&mainForm, &platdoc::TFormMain::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainForm.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // psqlODBC takes its client encoding from the locale; the databases speak UTF-8.
    if (!std::getenv("PGCLIENTENCODING")) {
        setenv("PGCLIENTENCODING", "UTF8", 1);
    }
    if (argc < 2) {
        return RunWindows(argc, argv);
    }
    const char* first = argv[1];
    if (const TSubcommand* command = FindSubcommand(first)) {
        return RunSubcommand(*command, argc, argv);
    }
    QTextStream out(stdout);
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        WriteUsage(out);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        out << "platdoc " << PLATDOC_VERSION << '\n';
        return 0;
    }
    QTextStream err(stderr);
    err << "platdoc: unknown " << (first[0] == '-' ? "option " : "subcommand ") << first << '\n';
    WriteUsage(err);
    return 2;
}
