/*
 * Checks the conversion between Qt strings and Windows code page 1251, and the reading and writing
 * of text lines in it. The system's iconv serves as the reference, character by character. What
 * can't be converted is replaced, not refused: "?" in bytes, U+FFFD in text. Splitting accepts
 * mixed line ends, while joining and writing always use CR LF.
 */
#include <gtest/gtest.h>
#include <iconv.h>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "Cp1251File.h"

using namespace platdoc;

// Every character here exists in the code page, so each takes one byte and the sizes agree.
TEST(Cp1251File, CyrillicRoundTripsThroughTheCodePage) {
    const QString text = QStringLiteral("Платежное поручение №1 ёЁ «»");
    const QByteArray bytes = ToCp1251(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), 0xCF);  // "П" in 1251
    EXPECT_EQ(FromCp1251(bytes), text);
}

// Byte 0x98 has no character in code page 1251, so it reads as U+FFFD. The neighbours on both
// sides must survive the replacement.
TEST(Cp1251File, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(ToCp1251(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    EXPECT_EQ(FromCp1251(QByteArray("a\x98z")), QStringLiteral("a\uFFFDz"));
}

namespace {

// One conversion by the system's converter; nullopt when it refuses the input.
std::optional<QByteArray> SystemConverts(const char* to, const char* from, const QByteArray& in) {
    const iconv_t handle = iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // iconv takes a non-const input pointer but only moves it and doesn't write through it, so the
    // cast is harmless. One character at a time fits easily in 16 bytes of output.
    char* inPtr = const_cast<char*>(in.constData());
    std::size_t inLeft = static_cast<std::size_t>(in.size());
    char out[16];
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const std::size_t rc = iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft);
    // The handle is closed before the result is looked at, so a refusal doesn't leak it.
    iconv_close(handle);
    if (rc == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    return QByteArray(out, static_cast<qsizetype>(sizeof out - outLeft));
}

}  // namespace

// The conversion is the system converter's, character for character: every byte, and every
// character outside the surrogates, alone and all in one text.
TEST(Cp1251File, EveryCharacterConvertsAsTheSystemConverterHasIt) {
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray in(1, static_cast<char>(byte));
        // Naming the byte order keeps iconv from putting a byte order mark before the character.
        const auto utf16 = SystemConverts("UTF-16LE", "CP1251", in);
        const QString expected =
            utf16 ? QString(reinterpret_cast<const QChar*>(utf16->constData()), utf16->size() / 2)
                  : QString(QChar(0xFFFD));
        ASSERT_EQ(FromCp1251(in), expected) << byte;
    }
    // The whole text is converted again at the end, to show that a character's result doesn't
    // depend on its neighbours.
    QString all;
    QByteArray allExpected;
    for (int unit = 0; unit < 0x10000; ++unit) {
        // A surrogate on its own is no character; the next test covers those.
        if (unit >= 0xD800 && unit < 0xE000) {
            continue;
        }
        const QString text(QChar(static_cast<char16_t>(unit)));
        const auto bytes = SystemConverts(
            "CP1251", "UTF-16LE", QByteArray(reinterpret_cast<const char*>(text.utf16()), 2));
        const QByteArray expected = bytes ? *bytes : QByteArray("?");
        ASSERT_EQ(ToCp1251(text), expected) << unit;
        all += text;
        allExpected += expected;
    }
    EXPECT_EQ(ToCp1251(all), allExpected);
    // The last line gets its CR LF too, and line ends inside a line pass through unchanged.
    EXPECT_EQ(JoinCp1251Lines({all, all}), allExpected + "\r\n" + allExpected + "\r\n");
}

// A character beyond the first 65536 (a surrogate pair) is one lost character, as is a
// surrogate without its partner.
TEST(Cp1251File, SurrogatesAreLostAsOneCharacterEach) {
    const QChar high(0xD83D), low(0xDE00);
    const struct {
        QString Text;
        QByteArray Bytes;
    } cases[] = {
        {QString("a") + high + low + "b", "a?b"},
        {QString("a") + high, "a?"},
        {QString(high) + "b", "?b"},
        {QString(low) + "b", "?b"},
        {QString(low) + high + low, "??"},
        {QString(high) + high + low, "??"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCp1251(c.Text), c.Bytes) << c.Bytes.constData();
    }
}

// CR LF counts as one end, not two. Empty lines are kept, but an end after the last line adds
// none: "\r\n\r\n\n\r" holds four ends and gives four lines.
TEST(Cp1251File, LinesSplitOnEveryKindOfLineEnd) {
    const QByteArray bytes("one\r\ntwo\nthree\rfour\r\n\r\nsix");
    EXPECT_EQ(SplitCp1251Lines(bytes), (QStringList{"one", "two", "three", "four", "", "six"}));
    EXPECT_EQ(SplitCp1251Lines(QByteArray("a\r\n")), QStringList{"a"});
    EXPECT_EQ(SplitCp1251Lines(QByteArray("\r\n\r\n\n\r")), (QStringList{"", "", "", ""}));
    EXPECT_EQ(SplitCp1251Lines(QByteArray("\xCF\x98\r")), QStringList{QStringLiteral("П\uFFFD")});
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
    // Three lines, the empty one included, give three CRs.
    EXPECT_EQ(raw.count('\r'), 3);
    QStringList read;
    ASSERT_TRUE(ReadCp1251Lines(path, &read));
    EXPECT_EQ(read, lines);
    EXPECT_FALSE(ReadCp1251Lines(dir.filePath("missing.tpl"), &read));
    // Writing doesn't create missing directories; it returns false.
    EXPECT_FALSE(WriteCp1251Lines(dir.filePath("no/such/dir/x.tpl"), lines));
}
