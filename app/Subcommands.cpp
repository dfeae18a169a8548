#include "Subcommands.h"

#include "CheckCommand.h"
#include "ExchangeCommands.h"
#include "PrintOrderCommand.h"
#include "RenderCommand.h"
#include "WordsCommand.h"

namespace platdoc {

const std::vector<TSubcommand>& Subcommands() {
    static const std::vector<TSubcommand> commands = {
        {WordsCommandSyntax, cnCore, RunWordsCommand},
        {RenderCommandSyntax, cnGui, RunRenderCommand},
        {PrintOrderCommandSyntax, cnOffscreen, RunPrintOrderCommand},
        {CheckCommandSyntax, cnCore, RunCheckCommand},
        {ExportCommandSyntax, cnCore, RunExportCommand},
        {ImportStatementCommandSyntax, cnCore, RunImportStatementCommand},
        {BikCommandSyntax, cnCore, RunBikCommand},
    };
    return commands;
}

const TSubcommand* FindSubcommand(const QString& name) {
    for (const TSubcommand& command : Subcommands()) {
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
        stream << "  " << command.Syntax().Name.leftJustified(16) << ' ' << command.Syntax().Summary
               << '\n';
    }
    stream << "\n"
              "Options:\n"
              "  --help           this text; \"platdoc SUBCOMMAND --help\" tells a subcommand's "
              "options\n"
              "  --version        the program's version\n";
    stream.flush();
}

}  // namespace platdoc
