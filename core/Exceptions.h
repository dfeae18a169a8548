#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platdoc {

// Base of every failure the system raises: a Russian message text shown to the user as it stands.
class Exception : public std::exception {
  public:
    explicit Exception(QString message) : FMessage(std::move(message)) {}
    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message);
    const char* what() const noexcept override;

  private:
    QString FMessage;
    mutable std::string FUtf8;
};

// A text that does not convert to the value asked for (number, date).
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// An abstract operation of a base class was called.
class EAbstractError : public Exception {
  public:
    EAbstractError() : Exception(QStringLiteral("Абстрактная ошибка")) {}
    using Exception::Exception;
};

}  // namespace platdoc
