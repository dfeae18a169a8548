#include <gtest/gtest.h>

#include "Diagnostics.h"

namespace platdoc {
namespace {

// A finding names its place before it, unless its message names the file already: the place
// would only say the file's name twice.
TEST(Diagnostic, TextNamesThePlaceOnce) {
    struct Case {
        const char* File;
        int Line;
        const char* Message;
        const char* Text;
    };
    const Case cases[] = {
        {"", 0, "нет данных", "error: нет данных"},
        {"a.tpl", 17, "неизвестная переменная", "a.tpl:17: error: неизвестная переменная"},
        {"/tmp/x", 0, "/tmp/x is corrupt!", "error: /tmp/x is corrupt!"},
        {"/tmp/x", 0, "Не удалось записать файл \"/tmp/x\": это имя папки",
         "error: Не удалось записать файл \"/tmp/x\": это имя папки"},
        // A line is worth its place even when the message quotes the file.
        {"a.tpl", 3, "файл \"a.tpl\" обрывается", "a.tpl:3: error: файл \"a.tpl\" обрывается"},
        // Another file the message names does not stand for the place.
        {"a.tpl", 0, "не найден файл \"b.csv\"", "a.tpl: error: не найден файл \"b.csv\""},
    };
    for (const Case& c : cases) {
        TDiagnostic diagnostic;
        diagnostic.File = QString::fromUtf8(c.File);
        diagnostic.Line = c.Line;
        diagnostic.Message = QString::fromUtf8(c.Message);
        EXPECT_EQ(diagnostic.Text().toStdString(), std::string(c.Text));
    }
}

}  // namespace
}  // namespace platdoc
