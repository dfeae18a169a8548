/*
 * Collects the findings of a run and passes each new one on to a host, if one is set. Error and
 * Warning both end in Report, which drops a repeat and records the rest before telling the host.
 * Confirm and GoOn hand their question to the host, and without one the answer is yes.
 */
#include "Diagnostics.h"

#include <algorithm>

namespace platdoc {

QString TDiagnostic::Where() const {
    QString place = File;
    if (!File.isEmpty() && Line > 0) {
        place += QLatin1Char(':') + QString::number(Line);
        if (Column > 0) {
            place += QLatin1Char(':') + QString::number(Column);
        }
    }
    return place;
}

QString TDiagnostic::Text() const {
    // A message that names its file already ("F is corrupt!", 'файл "F"') needs no place
    // before it, unless the place says the line.
    const bool named =
        !File.isEmpty() &&
        (Message.startsWith(File) ||
         (Line <= 0 && Message.contains(QLatin1Char('"') + File + QLatin1Char('"'))));
    const QString place = named ? QString() : Where();
    const QString severity =
        Severity == TSeverity::Error ? QStringLiteral("error: ") : QStringLiteral("warning: ");
    return (place.isEmpty() ? QString() : place + QStringLiteral(": ")) + severity + Message;
}

bool TDiagnostic::operator==(const TDiagnostic& other) const {
    return Severity == other.Severity && File == other.File && Line == other.Line &&
           Column == other.Column && Message == other.Message;
}

// Must cover no field that operator== ignores, or equal findings could hash apart and a repeat
// would slip past the set in Report.
size_t qHash(const TDiagnostic& diagnostic, size_t seed) {
    return qHashMulti(seed, static_cast<int>(diagnostic.Severity), diagnostic.File, diagnostic.Line,
                      diagnostic.Column, diagnostic.Message);
}

void TDiagnostics::Report(const TDiagnostic& diagnostic) {
    // A long CSV may bring a finding for every row: a set keeps the check for repeats constant.
    if (FSeen.contains(diagnostic)) {
        return;
    }
    // Recorded before the host is called, so a host that reports the same finding again from
    // inside its own Report is stopped by the check above.
    FSeen.insert(diagnostic);
    FList.push_back(diagnostic);
    if (Host) {
        Host->Report(diagnostic);
    }
}

void TDiagnostics::Error(const QString& message, const QString& file, int line) {
    Report({TSeverity::Error, file, line, 0, message});
}

void TDiagnostics::Warning(const QString& message, const QString& file, int line) {
    Report({TSeverity::Warning, file, line, 0, message});
}

bool TDiagnostics::Confirm(const QString& caption, const QString& text) {
    return Host ? Host->Confirm(caption, text) : true;
}

bool TDiagnostics::GoOn(const QString& caption, const QString& question, const QString& notice) {
    if (Host) {
        return Host->GoOn(caption, question, notice);
    }
    // Goes through Report, so the same notice raised twice is kept as one warning.
    Warning(notice);
    return true;
}

bool TDiagnostics::HasErrors() const {
    return std::any_of(FList.begin(), FList.end(),
                       [](const TDiagnostic& d) { return d.Severity == TSeverity::Error; });
}

}  // namespace platdoc
