#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <thread>

#include "Exceptions.h"
#include "OutputWriter.h"

using namespace platdoc;

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

mode_t ModeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Files may grow only this far while it lives: a disk that runs full at a known size.
struct ScopedFileSizeLimit {
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

}  // namespace

TEST(OutputWriter, ReplacesAFileWholeKeepingItsModeAndLeavesNothingBeside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("order.pdf");
    ASSERT_TRUE(Write(path, "earlier"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    EXPECT_EQ(WriteOutputFile(path, "new content"), "");
    EXPECT_EQ(Read(path), "new content");
    EXPECT_EQ(ModeOf(path) & 07777, 0640u);
    EXPECT_EQ(Entries(dir.path()), QStringList{"order.pdf"});

    // A file made new takes the mode asked for, less the umask.
    TWriteOptions privateFile;
    privateFile.NewFileMode = 0600;
    EXPECT_EQ(WriteOutputFile(dir.filePath("odbc.ini"), "[x]\n", privateFile), "");
    EXPECT_EQ(ModeOf(dir.filePath("odbc.ini")) & 07777, 0600u);
}

// The disk runs full halfway through: the old file stays byte for byte, no temporary file stays.
TEST(OutputWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.txt");
    ASSERT_TRUE(Write(path, "earlier"));
    QString problem;
    {
        ScopedFileSizeLimit limit(4096);
        problem = WriteOutputFile(path, QByteArray(64 * 1024, 'x'));
    }
    EXPECT_EQ(problem, "файл больше, чем позволено записать");
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_EQ(Entries(dir.path()), QStringList{"export.txt"});

    // A folder that is not there: nothing is made anywhere.
    EXPECT_NE(WriteOutputFile(dir.filePath("нет/x.txt"), "x"), "");
    EXPECT_EQ(Entries(dir.path()), QStringList{"export.txt"});
    EXPECT_THROW(WriteOutputFileOrThrow(dir.filePath("нет/x.txt"), "x"), Exception);
}

// An output written piece by piece: until its commit the old file stays as it was, one
// temporary file beside it; a writer given up, or one the disk runs full under, leaves the old
// file byte for byte and nothing beside it.
TEST(OutputWriter, AFileWrittenPieceByPieceReplacesTheOldOneOnlyAtItsCommit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.pdf");
    ASSERT_TRUE(Write(path, "earlier"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    {
        TOutputFileWriter given(path);
        ASSERT_EQ(given.Open(), "");
        given.Device()->write("half of a document");
        EXPECT_EQ(Entries(dir.path()).size(), 2);
    }
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_EQ(Entries(dir.path()), QStringList{"long.pdf"});
    {
        ScopedFileSizeLimit limit(4096);
        TOutputFileWriter full(path);
        ASSERT_EQ(full.Open(), "");
        for (int i = 0; i < 16; ++i) {
            full.Device()->write(QByteArray(1024, 'x'));
        }
        EXPECT_EQ(full.Commit(), "файл больше, чем позволено записать");
    }
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_EQ(Entries(dir.path()), QStringList{"long.pdf"});

    TOutputFileWriter written(path);
    ASSERT_EQ(written.Open(), "");
    written.Device()->write("page 1 ");
    written.Device()->write("page 2");
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_EQ(written.Commit(), "");
    EXPECT_EQ(Read(path), "page 1 page 2");
    EXPECT_EQ(ModeOf(path) & 07777, 0640u);
    EXPECT_EQ(Entries(dir.path()), QStringList{"long.pdf"});
}

// What is not a regular file is never replaced: streams are written in place, the rest refused.
TEST(OutputWriter, ATargetThatIsNotARegularFileIsNeverReplaced) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(WriteOutputFile(folder, "x"), "это имя папки");
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));

    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody reads it: refused at once, not waited on.
    EXPECT_EQ(WriteOutputFile(fifo, "x"), "канал никто не читает");
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    QString problem;
    // The reader may not have opened its end yet.
    for (int i = 0; i < 500; ++i) {
        problem = WriteOutputFile(fifo, "streamed");
        if (problem != "канал никто не читает")
            break;
        ::usleep(10000);
    }
    reader.join();
    EXPECT_EQ(problem, "");
    EXPECT_EQ(received, "streamed");
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));

    // Private nodes in the test's own folder stand for /dev/null, /dev/full and a disk.
    const QString null = dir.filePath("null");
    const QString full = dir.filePath("full");
    const QString disk = dir.filePath("disk");
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "device nodes need the superuser";
    }
    ASSERT_EQ(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(disk).constData(), S_IFBLK | 0600, makedev(7, 200)), 0);
    EXPECT_EQ(WriteOutputFile(null, "x"), "");
    EXPECT_EQ(WriteOutputFile(full, "x"), "на диске нет места");
    EXPECT_EQ(WriteOutputFile(disk, "x"), "это не обычный файл, а устройство или сокет");
    EXPECT_TRUE(S_ISCHR(ModeOf(null)));
    EXPECT_TRUE(S_ISCHR(ModeOf(full)));
    EXPECT_TRUE(S_ISBLK(ModeOf(disk)));
    EXPECT_EQ(OutputTargetProblem(disk), "это не обычный файл, а устройство или сокет");
}

// A link is written through: the target is replaced in its own folder, the link stays a link.
TEST(OutputWriter, SymbolicLinksAreWrittenThroughToTheirTarget) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkdir(dir.filePath("archive")));
    const QString target = dir.filePath("archive/order.pdf");
    const QString link = dir.filePath("latest.pdf");
    ASSERT_TRUE(Write(target, "earlier"));
    ASSERT_TRUE(QFile::link("archive/order.pdf", link));
    EXPECT_EQ(WriteOutputFile(link, "new"), "");
    EXPECT_EQ(Read(target), "new");
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    EXPECT_EQ(Entries(dir.filePath("archive")), QStringList{"order.pdf"});

    // A dangling link: checking makes nothing, writing makes its target whole.
    const QString dangling = dir.filePath("next.pdf");
    ASSERT_TRUE(QFile::link("archive/next.pdf", dangling));
    EXPECT_EQ(OutputTargetProblem(dangling), "");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("archive/next.pdf")));
    EXPECT_EQ(WriteOutputFile(dangling, "whole"), "");
    EXPECT_EQ(Read(dir.filePath("archive/next.pdf")), "whole");
    EXPECT_TRUE(S_ISLNK(ModeOf(dangling)));

    // A dangling link whose folder is missing leaves nothing, a loop is refused.
    ASSERT_TRUE(QFile::link("nowhere/x.pdf", dir.filePath("lost.pdf")));
    EXPECT_NE(WriteOutputFile(dir.filePath("lost.pdf"), "x"), "");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    ASSERT_TRUE(QFile::link("loop2", dir.filePath("loop1")));
    ASSERT_TRUE(QFile::link("loop1", dir.filePath("loop2")));
    EXPECT_EQ(WriteOutputFile(dir.filePath("loop1"), "x"), "символические ссылки замкнуты в круг");
}

// A path holding %1, %2 or a line break stands in the message as it is.
TEST(OutputWriter, MessagesShowThePathVerbatim) {
    QTemporaryDir dir;
    const QString path = dir.filePath("%2 папка %1\nвторая/%1.pdf");
    const QString problem = WriteOutputFile(path, "x");
    EXPECT_EQ(CannotWriteText(path, problem),
              "Не удалось записать файл \"" + path + "\": папка \"" +
                  dir.filePath("%2 папка %1\nвторая") + "\" не существует");
}
