#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <map>
#include <memory>

#include "TestSchema.h"

namespace platdoc::test {

// A schema of its own on the test server with roles.sql applied, and one login per role made
// for this test alone (the groups are the whole server's and shared by every test; the logins
// are dropped again at the end).
class TServerRoles {
  public:
    TServerRoles() : Schema(QStringLiteral("PostgreSQL")) {
        Schema.CreatePlatechky();
        const QString tag = QString::number(QRandomGenerator::global()->generate64(), 36).left(10);
        FPassword = QString::number(QRandomGenerator::global()->generate64(), 36);
        for (const char* role : {"clerk", "signer", "accountant"}) {
            const QString login = QStringLiteral("t_%1_%2").arg(tag, QLatin1String(role));
            Schema.Exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE platdoc_%3")
                            .arg(login, FPassword, QLatin1String(role)));
            FLogins[role] = login;
        }
    }
    ~TServerRoles() {
        for (const auto& [role, login] : FLogins) {
            try {
                Schema.Exec(QStringLiteral("DROP ROLE ") + login);
            } catch (...) {
                // A leftover login on a throwaway server harms nothing.
            }
        }
    }
    TServerRoles(const TServerRoles&) = delete;
    TServerRoles& operator=(const TServerRoles&) = delete;

    // "clerk", "signer" or "accountant".
    const QString& Login(const char* role) const { return FLogins.at(role); }
    // The schema's connection string with the role's login instead of the owner's.
    QString ConnectionString(const char* role) const {
        QString text = Schema.ConnectionString();
        text.replace(QRegularExpression(QStringLiteral("UID=[^;]*;")),
                     QStringLiteral("UID=") + Login(role) + QLatin1Char(';'));
        text.replace(QRegularExpression(QStringLiteral("PWD=[^;]*;")),
                     QStringLiteral("PWD=") + FPassword + QLatin1Char(';'));
        return text;
    }

    struct TPsqlRun {
        int ExitCode = -1;
        QString Err;
    };
    // One statement through psql as the role's login, in the schema.
    TPsqlRun Psql(const char* role, const QString& sql) const {
        const QString connect = Schema.ConnectionString();
        auto value = [&connect](const char* key) {
            return QRegularExpression(QStringLiteral("%1=([^;]*);").arg(QLatin1String(key)))
                .match(connect)
                .captured(1);
        };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGHOST"), value("SERVERNAME"));
        env.insert(QStringLiteral("PGPORT"), value("PORT"));
        env.insert(QStringLiteral("PGDATABASE"), value("DATABASE"));
        env.insert(QStringLiteral("PGUSER"), Login(role));
        env.insert(QStringLiteral("PGPASSWORD"), FPassword);
        env.insert(QStringLiteral("PGOPTIONS"),
                   QStringLiteral("-c search_path=") +
                       QRegularExpression(QStringLiteral("search_path TO (\\w+)"))
                           .match(connect)
                           .captured(1));
        QProcess psql;
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
        TPsqlRun run;
        if (psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit) {
            run.ExitCode = psql.exitCode();
        }
        run.Err = QString::fromUtf8(psql.readAllStandardError());
        return run;
    }

    TTestSchema Schema;

  private:
    std::map<std::string, QString> FLogins;
    QString FPassword;
};

}  // namespace platdoc::test
