#include <QApplication>
#include <QTextStream>
#include <cstdlib>

#include "ExchangeCommands.h"
#include "MainFrm.h"
#include "PrintOrderCommand.h"
#include "QtPrompt.h"
#include "RenderCommand.h"
#include "StartUp.h"
#include "WordsCommand.h"

int main(int argc, char** argv) {
    // "platdoc words AMOUNT ...": the amount in words, without a display or a database.
    if (argc >= 2 && qstrcmp(argv[1], "words") == 0) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return platdoc::RunWordsCommand(core.arguments().mid(2), out, err);
    }
    // Exchange with the bank: no display is needed.
    if (argc >= 2 && (qstrcmp(argv[1], "export") == 0 ||
                      qstrcmp(argv[1], "import-statement") == 0 || qstrcmp(argv[1], "bik") == 0)) {
        if (!std::getenv("PGCLIENTENCODING")) {
            setenv("PGCLIENTENCODING", "UTF8", 1);
        }
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        const QStringList args = core.arguments().mid(2);
        if (qstrcmp(argv[1], "export") == 0) {
            return platdoc::RunExportCommand(args, out, err);
        }
        if (qstrcmp(argv[1], "bik") == 0) {
            return platdoc::RunBikCommand(args, out, err);
        }
        return platdoc::RunImportStatementCommand(args, out, err);
    }
    // psqlODBC takes its client encoding from the locale; the databases speak UTF-8.
    if (!std::getenv("PGCLIENTENCODING")) {
        setenv("PGCLIENTENCODING", "UTF8", 1);
    }
    // "platdoc render TEMPLATE ...": a document to PDF or a document file, without a display.
    if (argc >= 2 && qstrcmp(argv[1], "render") == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(platdoc::RenderMessageHandler);
        QApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return platdoc::RunRenderCommand(app.arguments().mid(2), out, err);
    }
    // "platdoc print-order --id N --pdf FILE": the order window's print run, without a display.
    if (argc >= 2 && qstrcmp(argv[1], "print-order") == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(platdoc::RenderMessageHandler);
        QApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return platdoc::RunPrintOrderCommand(app.arguments().mid(2), out, err);
    }
    QApplication app(argc, argv);
    // The program's display name: the window manager shows it with the main window's caption.
    QApplication::setApplicationDisplayName(platdoc::ReadStartUpSettings().ApplicationTitle);
    platdoc::SetPrompt(std::make_unique<platdoc::QtPrompt>());

    platdoc::TFormMain mainForm;
    // Closing the main window ends the program even while other top-level windows are open.
    QObject::connect(&mainForm, &platdoc::TFormMain::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainForm.show();
    return app.exec();
}
