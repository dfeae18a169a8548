/*
 * Keeps the program's subcommands in one table that both the lookup by name and the usage text
 * walk, so a row added there shows up in both. All handlers share one signature; the render
 * command also takes a host, so a wrapper builds that host on each call and passes it on.
 */
#include "Subcommands.h"

#include "CheckCommand.h"
#include "CommandStartUp.h"
#include "DataFolders.h"
#include "ExchangeCommands.h"
#include "HistoryCommand.h"
#include "PrintOrderCommand.h"
#include "RenderCommand.h"
#include "StartUp.h"
#include "WordsCommand.h"

namespace platdoc {

namespace {

// The render command with the program's template folders and its data source, as the windows
// use them. Without the data source the template still runs; only its database queries fail.
int RunProgramRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString programDir = ExecutableDirectory();
    TRenderHost host;
    host.FindTemplate = [programDir](const QString& name) {
        return FindTemplateFile(name, programDir);
    };
    host.TemplateSearch = [programDir](const QString& name) {
        return TemplateSearchText(name, programDir);
    };
    // Deferred into a callback: the prompt is installed and the data source looked up only when a
    // connection is asked for, not when the host is built.
    host.ProgramConnection = [](QTextStream& errors) {
        InstallCommandPrompt();
        return CommandConnectString(
            errors, QStringLiteral("no data source of the program: the template runs without a "
                                   "database"));
    };
    return RunRenderCommand(args, out, err, host);
}

}  // namespace

const std::vector<TSubcommand>& Subcommands() {
    // Built on the first call and constant until exit, so the pointers FindSubcommand hands out
    // into it stay valid.
    static const std::vector<TSubcommand> commands = {
        {WordsCommandSyntax, cnCore, RunWordsCommand},
        {RenderCommandSyntax, cnGui, RunProgramRenderCommand},
        {PrintOrderCommandSyntax, cnOffscreen, RunPrintOrderCommand},
        {CheckCommandSyntax, cnCore, RunCheckWithDirectoryCommand},
        {ExportCommandSyntax, cnCore, RunExportCommand},
        {ImportStatementCommandSyntax, cnCore, RunImportStatementCommand},
        {BikCommandSyntax, cnCore, RunBikCommand},
        {HistoryCommandSyntax, cnCore, RunHistoryCommand},
    };
    return commands;
}

const TSubcommand* FindSubcommand(const QString& name) {
    for (const TSubcommand& command : Subcommands()) {
        // Exact, case-sensitive match, without abbreviations.
        if (command.Syntax().Name == name) {
            return &command;
        }
    }
    return nullptr;
}

void WriteProgramUsage(QTextStream& stream) {
    stream << "usage: platdoc [SUBCOMMAND ARGUMENTS...]\n"
              "Without a subcommand platdoc opens its window on the payment orders.\n"
              "\n"
              "Subcommands:\n";
    for (const TSubcommand& command : Subcommands()) {
        // Pads but never cuts: a 6-character name gets 10 spaces, while one over 16 shifts its
        // summary right, still parted by the extra space.
        stream << "  " << command.Syntax().Name.leftJustified(16) << ' ' << command.Syntax().Summary
               << '\n';
    }
    stream << "\n"
              "Options:\n"
              "  --help           this text; \"platdoc SUBCOMMAND --help\" tells a subcommand's "
              "options\n"
              "  --version        the program's version\n";
    // QTextStream buffers its output, so this pushes the text out before the caller goes on.
    stream.flush();
}

}  // namespace platdoc
