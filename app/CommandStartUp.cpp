/*
 * Gives the commands without a window their prompt on the error stream and the connection string
 * they work through. A command installs the prompt first, because start-up and the schema upgrade
 * can then speak only through it, and asks for the string next. An empty string means that the
 * command has to stop.
 */
#include "CommandStartUp.h"

#include <memory>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "SchemaUpgrade.h"
#include "StartUp.h"

namespace platdoc {

PromptAnswer TCommandPrompt::Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                                  const QString& text) {
    QTextStream err(stderr);
    err << (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text) << Qt::endl;
    // Once set, the flag stays set: a warning shown after an error does not clear it.
    Failed = Failed || kind == PromptKind::Error;
    return SafeAnswer(buttons);
}

bool TCommandPrompt::GoOn(const QString&, const QString& question, const QString& notice) {
    QTextStream err(stderr);
    return CommandGoOn(err, CommandTerminal(), question, notice, false);
}

TCommandPrompt& InstallCommandPrompt() {
    auto* prompt = new TCommandPrompt;
    SetPrompt(std::unique_ptr<IPrompt>(prompt));
    return *prompt;
}

QString CommandConnectString(QTextStream& err, const QString& noSource) {
    QString connectStr;
    {
        // The inner block ends both objects before the upgrade runs, which gets nothing but the
        // string; the connection goes before its environment.
        TODBCEnvironment env;
        TODBCConnection conn;
        conn.SetODBCEnvironment(&env);
        std::unique_ptr<IDataSourceRegistry> registry = CreateDataSourceRegistry();
        connectStr = RunDataSourceStartUp(*registry, conn, ReadStartUpSettings());
    }
    if (connectStr.isEmpty()) {
        err << noSource << Qt::endl;
        return connectStr;
    }
    return UpgradeSchemaShowingErrors(connectStr) ? connectStr : QString();
}

QString ExistingConnectString() {
    std::unique_ptr<IDataSourceRegistry> registry = CreateDataSourceRegistry();
    // Asked before start-up runs, so that a missing entry ends here.
    if (ReadDataSourceEntry(*registry, DemoDataSourceName()).isEmpty()) {
        return QString();
    }
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    return RunDataSourceStartUp(*registry, conn, ReadStartUpSettings());
}

}  // namespace platdoc
