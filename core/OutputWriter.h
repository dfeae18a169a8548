#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

namespace platdoc {

// Every file the program writes (PDF, export, document file, odbc.ini, backups) goes through
// WriteOutputFile, with one rule for what the path names, its symbolic links followed first:
// - nothing yet, or a regular file: the bytes go to a temporary file in the same folder, which is
//   flushed, synced and renamed over the name; on any failure the old file stays byte for byte
//   and the temporary file is removed. An existing file keeps its permissions and owner;
// - a character device or a FIFO (a terminal, /dev/null, /dev/stdout, a pipe): the bytes are
//   written into it in place, nothing is created or renamed; a FIFO nobody reads is refused;
// - a directory, a block device, a socket: refused, left as it is.
// A dangling link gets its target created whole, as a missing file would.

// What a path names for an output, its links followed.
enum class TOutputKind {
    NewFile,      // nothing there yet: created by rename
    RegularFile,  // replaced by rename
    Stream,       // written in place
    Refused,      // never written
};

struct TOutputTarget {
    TOutputKind Kind = TOutputKind::Refused;
    QString Path;    // where the bytes go: the final target of the links, absolute
    QString Reason;  // why it is refused
};

TOutputTarget ResolveOutputTarget(const QString& path);

struct TWriteOptions {
    // Permission bits of a file made new, less the umask; an existing file keeps its own.
    unsigned NewFileMode = 0666;
};

// Why an output cannot go to path, in the user's words; empty when it can. Touches neither the
// path nor its target (a probe there could drop another connection's locks on a database).
QString OutputTargetProblem(const QString& path);

// Writes bytes as the whole new content of path by the rule above. Empty on success, else the
// reason in the user's words.
QString WriteOutputFile(const QString& path, const QByteArray& bytes,
                        const TWriteOptions& options = {});

// The same, raising Exception with CannotWriteText on failure.
void WriteOutputFileOrThrow(const QString& path, const QByteArray& bytes,
                            const TWriteOptions& options = {});

// An output written piece by piece by the same rule: a file's pieces go to its temporary file as
// they come and Commit renames it over the name; destroyed without a commit, the temporary file
// is removed and the old file stays whole. A stream (a pipe, a terminal) cannot take back what it
// was given: its pieces are kept and written in place at the commit.
class TOutputFileWriter {
  public:
    explicit TOutputFileWriter(const QString& path, const TWriteOptions& options = {});
    ~TOutputFileWriter();
    TOutputFileWriter(const TOutputFileWriter&) = delete;
    TOutputFileWriter& operator=(const TOutputFileWriter&) = delete;

    // Empty when the output is open, else the reason in the user's words.
    QString Open();
    // Where the pieces are written; null before Open.
    QIODevice* Device() const;
    // Makes what was written the file's whole content; empty on success, else the reason (the
    // old file then stays).
    QString Commit();

  private:
    QString FPath;
    TWriteOptions FOptions;
    TOutputTarget FTarget;
    QString FTempPath;
    int FFd = -1;
    bool FExisted = false;
    unsigned FOldUid = 0, FOldGid = 0, FOldMode = 0;
    class TFileDevice;
    std::unique_ptr<TFileDevice> FFile;
    std::unique_ptr<QIODevice> FBuffer;
    QByteArray FBytes;
};

// The reason for a failed write with this errno, about this file.
QString WriteErrorReason(int error, const QString& fileName);

// "Не удалось записать файл "F": reason". The name stands verbatim, whatever it holds.
QString CannotWriteText(const QString& fileName, const QString& reason);

}  // namespace platdoc
