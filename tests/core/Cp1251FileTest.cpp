/*
 * Checks conversion between Unicode text and Windows-1251 bytes, the splitting of bytes into
 * lines, and the reading and writing of whole files, including paths that fail.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "Cp1251File.h"

using namespace platdoc;

TEST(Cp1251File, CyrillicRoundTripsThroughTheCodePage) {
    const QString text = QStringLiteral("Платежное поручение №1 ёЁ «»");
    const QByteArray bytes = ToCp1251(text);
    // Every character in the sample has a place in the code page, so one UTF-16 unit becomes one
    // byte.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), 0xCF);  // "П" in 1251
    EXPECT_EQ(FromCp1251(bytes), text);
}

TEST(Cp1251File, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(ToCp1251(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    // Byte 98 hex is unassigned in Windows-1251, so it decodes to the replacement character
    // instead of being dropped.
    EXPECT_EQ(FromCp1251(QByteArray("a\x98z")), QStringLiteral("a\uFFFDz"));
}

TEST(Cp1251File, LinesSplitOnEveryKindOfLineEnd) {
    const QByteArray bytes("one\r\ntwo\nthree\rfour\r\n\r\nsix");
    // A CR LF pair counts as one end, two pairs in a row give an empty line, and a final line end
    // adds none.
    EXPECT_EQ(SplitCp1251Lines(bytes), (QStringList{"one", "two", "three", "four", "", "six"}));
    EXPECT_EQ(SplitCp1251Lines(QByteArray("a\r\n")), QStringList{"a"});
    EXPECT_TRUE(SplitCp1251Lines(QByteArray()).isEmpty());
}

TEST(Cp1251File, WrittenFilesUseCrLfAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tpl");
    const QStringList lines{QStringLiteral("*** Шаблон ***"), QString(), QStringLiteral("конец")};
    ASSERT_TRUE(WriteCp1251Lines(path, lines));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_TRUE(raw.endsWith("\r\n"));
    // Three lines give three CRs: the empty line and the last one are ended too.
    EXPECT_EQ(raw.count('\r'), 3);
    QStringList read;
    ASSERT_TRUE(ReadCp1251Lines(path, &read));
    EXPECT_EQ(read, lines);
    EXPECT_FALSE(ReadCp1251Lines(dir.filePath("missing.tpl"), &read));
    EXPECT_FALSE(WriteCp1251Lines(dir.filePath("no/such/dir/x.tpl"), lines));
}
