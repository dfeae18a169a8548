#pragma once

#include <vector>

#include "ODBCComponent.h"
#include "ODBCDiag.h"

namespace platdoc {

class TODBCEnvironmentDependent;

// Owns the ODBC environment handle; the connections using it register themselves.
class TODBCEnvironment : public TODBCComponent {
  public:
    // Allocates the environment handle; raises Exception "Ошибка создания окружения ODBC" when
    // the driver manager refuses.
    explicit TODBCEnvironment(QObject* owner = nullptr);
    // Tells every registered connection (last first) that the environment goes, then frees the
    // handle.
    ~TODBCEnvironment() override;

    TODBCEnvironment(const TODBCEnvironment&) = delete;
    TODBCEnvironment& operator=(const TODBCEnvironment&) = delete;

    TODBCHandle EnvironmentHandle() const { return FHandle; }

    // Environment-level return-code check (origin "<ODBCEnvironment>", environment handle only).
    TODBCReturn CheckResult(TODBCReturn code) const;

    // Used only by the connection when its ODBCEnvironment changes.
    void AddConnection(TODBCEnvironmentDependent* connection);
    void RemoveConnection(TODBCEnvironmentDependent* connection);
    const std::vector<TODBCEnvironmentDependent*>& Connections() const { return FConnections; }

  private:
    TODBCHandle FHandle = nullptr;
    std::vector<TODBCEnvironmentDependent*> FConnections;  // not owned
};

// A component that uses an environment (the connection).
class TODBCEnvironmentDependent : public TODBCComponent {
  public:
    using TODBCComponent::TODBCComponent;

    // The environment is being destroyed: release everything taken from it.
    virtual void EnvironmentDestroying() = 0;
};

}  // namespace platdoc
