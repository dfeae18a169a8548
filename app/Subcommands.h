#pragma once

#include <QStringList>
#include <QTextStream>
#include <vector>

#include "CommandLine.h"

namespace platdoc {

// What a subcommand needs before it runs.
enum TCommandNeeds {
    cnCore,       // no display and no widgets
    cnGui,        // the generator's engine on the offscreen platform: fonts and painting only
    cnOffscreen,  // widgets and the printer on the offscreen platform, without a display
};

using TCommandHandler = int (*)(const QStringList& args, QTextStream& out, QTextStream& err);

struct TSubcommand {
    const TCommandSyntax& (*Syntax)();  // its option table
    TCommandNeeds Needs;
    TCommandHandler Run;
};

// Every subcommand of the program, in the order its --help lists them. Adding a subcommand is
// adding its line there and its section to the manual page.
const std::vector<TSubcommand>& Subcommands();

// The subcommand of that name, or null.
const TSubcommand* FindSubcommand(const QString& name);

// The program's own usage: how to start it and one line per subcommand.
void WriteProgramUsage(QTextStream& stream);

}  // namespace platdoc
