#pragma once

#include <QSet>
#include <QString>
#include <vector>

namespace platdoc {

enum class TSeverity { Error, Warning };

// One finding of a document run: what went wrong or may look wrong on paper, and where.
struct TDiagnostic {
    TSeverity Severity = TSeverity::Error;
    QString File;    // empty when no file is concerned
    int Line = 0;    // 1-based; 0 when not known
    int Column = 0;  // 1-based; 0 when not known
    QString Message;

    // "file:17:3", the parts that are not known left out; empty without a file.
    QString Where() const;
    // "file:17:3: error: message".
    QString Text() const;
    bool operator==(const TDiagnostic& other) const;
};

size_t qHash(const TDiagnostic& diagnostic, size_t seed = 0);

// Who is told of a run's findings as they are made, and asked whether to go on. Every call has
// a default, so a host implements only what it shows: without one a run keeps its findings in
// its result and answers its questions "go on".
class IDiagnosticsHost {
  public:
    virtual ~IDiagnosticsHost() = default;
    // A finding as it is made; a window may show it at once.
    virtual void Report(const TDiagnostic& diagnostic) { (void)diagnostic; }
    // A yes/no question (replace a file?); true is yes.
    virtual bool Confirm(const QString& caption, const QString& text) {
        (void)caption;
        (void)text;
        return true;
    }
    // Whether a long but harmless run goes on (a result too large to insert quickly): `question`
    // for a host that can ask, `notice` the same as a statement for one that cannot.
    virtual bool GoOn(const QString& caption, const QString& question, const QString& notice) {
        (void)caption;
        (void)question;
        (void)notice;
        return true;
    }
};

// The findings of one run, in the order they were made; the same finding (same place, same
// message) is kept and told once, however many rows repeat it.
class TDiagnostics {
  public:
    IDiagnosticsHost* Host = nullptr;  // not owned

    void Report(const TDiagnostic& diagnostic);
    void Error(const QString& message, const QString& file = QString(), int line = 0);
    void Warning(const QString& message, const QString& file = QString(), int line = 0);
    bool Confirm(const QString& caption, const QString& text);
    // The host's answer; without a host the notice is a warning and the run goes on.
    bool GoOn(const QString& caption, const QString& question, const QString& notice);

    const std::vector<TDiagnostic>& List() const { return FList; }
    bool HasErrors() const;
    void Clear() {
        FList.clear();
        FSeen.clear();
    }

  private:
    std::vector<TDiagnostic> FList;
    QSet<TDiagnostic> FSeen;  // FList's findings, so a repeat is found without walking the list
};

}  // namespace platdoc
