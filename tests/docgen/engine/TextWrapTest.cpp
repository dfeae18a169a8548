// Breaking words longer than their box into lines.
#include <gtest/gtest.h>
#include <QFont>

#include "TextBox.h"

namespace platdoc {
namespace {

// Every line of a broken word takes as many characters as fit (at least one), and the lines
// give back the word.
TEST(TextWrap, LongWordsAreBrokenIntoTheLongestLinesThatFit) {
    const TTextMeasure measure(QFont(QStringLiteral("Arial"), 10));
    QString word;
    for (int i = 0; i < 3000; ++i) {
        word += QStringLiteral("Щi1W")[i % 4];
    }
    for (const int width : {1, 40, 333}) {
        for (const int length : {1, 2, 37, 3000}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", length " << length);
            const int extra = 3;
            const TTextWrapper wrapper(measure, extra, width);
            const QString text = word.left(length);
            const QStringList lines = wrapper.Wrap(text);
            ASSERT_FALSE(lines.isEmpty());
            // The last line ends with the paragraph's mark.
            EXPECT_EQ(lines.join(QString()).remove(QChar(0x0D)), text);
            for (int i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                EXPECT_TRUE(line.size() == 1 || wrapper.MeasureLine(line) <= width) << i;
                if (i + 1 < lines.size()) {
                    EXPECT_GT(wrapper.MeasureLine(line + lines[i + 1][0]), width) << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace platdoc
