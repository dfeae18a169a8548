/*
 * Checks the attribute types that hold a value beside a bound edit control, and the adapters that
 * join them to Qt widgets. SetValue stores a value and sends it to the control; IsChanged and
 * GetValue bring the control's content back in, while Value gives what is already held. Accept
 * makes the held value the base that IsChanged compares with, and Revert returns to that base and
 * rewrites the control. The tests that build widgets need a live QApplication.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "CurrencyEdit.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "ZOLType.h"
#include "ZOLWidgetAdapters.h"

namespace platdoc {
namespace {

// A decimal edit as the attribute sees it: a value text and a displayed text it parses.
struct TDecimalEditProbe : IZOLDecimalControl {
    QString FValue;
    QString FLastText;
    int FValueWrites = 0;
    QString Value() const override { return FValue; }
    void SetValue(const QString& value) override {
        FValue = value;
        ++FValueWrites;
    }
    // Updates FValue as well, as an edit does when it parses its text. Without that, IsChanged
    // after Revert would read the old FValue and report a change.
    void SetText(const QString& text) override {
        FLastText = text;
        FValue = text;
    }
};

// Tests write FValue directly to play the user's input and read it to see what the attribute sent
// out.
struct TDateEditProbe : IZOLDateControl {
    TDateTime FValue = 0;
    TDateTime Value() const override { return FValue; }
    void SetValue(TDateTime value) override { FValue = value; }
};

TEST(ZOLString, SetValueMarksOnlyRealChangesButAlwaysRewritesTheControl) {
    QLineEdit edit;
    // The edit is declared before the adapter and the adapter before the value, so destruction in
    // reverse order leaves no one holding a pointer to a dead object.
    TZOLLineEditAdapter adapter(&edit);
    TZOLString value;
    value.SetControl(&adapter);

    value.SetValue(QStringLiteral("ООО 'Ромашка'"));
    EXPECT_TRUE(value.Modified());
    EXPECT_EQ(edit.text(), QStringLiteral("ООО 'Ромашка'"));

    value.Accept();
    edit.setText(QStringLiteral("scribbled"));
    // Same value as the current one: not modified, yet the control shows the value again.
    value.SetValue(QStringLiteral("ООО 'Ромашка'"));
    // The new value is compared with the held one, not with the edit's text; otherwise "scribbled"
    // would have counted as a change.
    EXPECT_FALSE(value.Modified());
    EXPECT_EQ(edit.text(), QStringLiteral("ООО 'Ромашка'"));
}

TEST(ZOLString, ChangedAndChangedBackIsModifiedButNotChanged) {
    TZOLString value;
    value.SetValue(QStringLiteral("A"));
    value.Accept();
    value.SetValue(QStringLiteral("B"));
    value.SetValue(QStringLiteral("A"));
    // Modified records that a different value was set since Accept, whereas IsChanged compares the
    // end result with the accepted "A". The steps A, B, A therefore give true for the first and
    // false for the second.
    EXPECT_TRUE(value.Modified());
    EXPECT_FALSE(value.IsChanged());
    // Case matters.
    value.SetValue(QStringLiteral("a"));
    EXPECT_TRUE(value.IsChanged());
}

TEST(ZOLString, ReadingTakesTheTypedTextOverAndRevertRestoresTheStoredValue) {
    QLineEdit edit;
    TZOLLineEditAdapter adapter(&edit);
    TZOLString value;
    value.SetControl(&adapter);
    value.SetValue(QStringLiteral("stored"));
    value.Accept();

    edit.setText(QStringLiteral("typed"));
    // The value was not told of the typing: IsChanged finds it by reading the edit.
    EXPECT_TRUE(value.IsChanged());
    EXPECT_EQ(value.GetValue(), QStringLiteral("typed"));
    EXPECT_TRUE(value.Modified());

    value.Revert();
    EXPECT_FALSE(value.Modified());
    // Value does not read the edit, so this checks the held value itself; the next line checks
    // that Revert also wrote it out.
    EXPECT_EQ(value.Value(), QStringLiteral("stored"));
    EXPECT_EQ(edit.text(), QStringLiteral("stored"));

    // Revert of a clean value only rewrites the control.
    edit.setText(QStringLiteral("again"));
    value.Revert();
    EXPECT_EQ(edit.text(), QStringLiteral("stored"));
    EXPECT_FALSE(value.Modified());
}

TEST(ZOLInteger, BoundTextThatIsNoIntegerRaisesTheConversionError) {
    TZOLInteger unbound;
    unbound.SetValue(12);
    // With no control bound there is no text to convert, so neither call can fail on one.
    EXPECT_NO_THROW(unbound.IsChanged());
    EXPECT_EQ(unbound.GetValue(), 12);

    QLineEdit edit;
    TZOLLineEditAdapter adapter(&edit);
    TZOLInteger value;
    value.SetControl(&adapter);
    value.SetValue(-7);
    EXPECT_EQ(edit.text(), QStringLiteral("-7"));

    edit.setText(QStringLiteral("12a"));
    // Both reading calls convert the edit's text, and both let the error out to the caller.
    EXPECT_THROW(value.GetValue(), EConvertError);
    EXPECT_THROW(value.IsChanged(), EConvertError);
    // A failed conversion leaves the held value alone. Value can be called here because it does
    // not touch the unreadable text.
    EXPECT_EQ(value.Value(), -7);

    edit.setText(QStringLiteral("42"));
    EXPECT_EQ(value.GetValue(), 42);
    EXPECT_TRUE(value.Modified());
}

TEST(ZOLDateTime, TakesTheDateEditValueOver) {
    TDateEditProbe edit;
    TZOLDateTime value;
    value.SetControl(&edit);
    value.SetValue(EncodeDate(2026, 12, 18));
    EXPECT_EQ(edit.FValue, EncodeDate(2026, 12, 18));
    value.Accept();

    edit.FValue = EncodeDate(2026, 12, 19);
    // IsChanged must come before Value here: it is the call that takes the 19th over from the
    // edit, and Value then returns it.
    EXPECT_TRUE(value.IsChanged());
    EXPECT_EQ(value.Value(), EncodeDate(2026, 12, 19));
    // A time of day makes a different value.
    value.Accept();
    // The unit is a day, so 0.5 adds twelve hours to the same date, and the comparison must not
    // cut that fraction off.
    value.SetValue(EncodeDate(2026, 12, 19) + 0.5);
    EXPECT_TRUE(value.IsChanged());
}

// A date the databases would take but not give back is refused when it is set.
TEST(ZOLDateTime, RefusesADateAfterTheYear9999) {
    TZOLDateTime value;
    const TDateTime last = EncodeDate(9999, 12, 31);
    // Noon on the last day is still in range: the upper limit is the end of 31/12/9999, not its
    // midnight. The first refused moment in the loop is last + 1, the midnight after it.
    value.SetValue(last + 0.5);
    EXPECT_EQ(value.Value(), last + 0.5);
    for (const TDateTime wrong : {last + 1, last + 400, EncodeDate(1, 1, 1) - 1}) {
        try {
            // Must throw; if it returns, FAIL ends the test and prints the date that got through.
            value.SetValue(wrong);
            FAIL() << wrong;
        } catch (const EConvertError& e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Дата вне допустимого диапазона: от 01/01/0001 до 31/12/9999"));
        }
        // The range is checked before anything is stored, so a refused date leaves the earlier
        // value in place.
        EXPECT_EQ(value.Value(), last + 0.5);
    }
    value.SetValue(NoDate);  // no date stays allowed
    EXPECT_EQ(value.Value(), NoDate);
}

TEST(ZOLDecimal, ComparesTextsAndRevertGoesThroughTheEditText) {
    TDecimalEditProbe edit;
    TZOLDecimal value;
    value.SetControl(&edit);
    value.SetValue(QStringLiteral("1234.50"));
    value.Accept();

    // The same number without its trailing zero is another text.
    edit.FValue = QStringLiteral("1234.5");
    EXPECT_TRUE(value.IsChanged());
    EXPECT_EQ(value.Value(), QStringLiteral("1234.5"));

    value.Revert();
    // SetText is the sole writer of FLastText, so a match means the stored text went through it
    // with its trailing zero intact.
    EXPECT_EQ(edit.FLastText, QStringLiteral("1234.50"));
    EXPECT_EQ(value.Value(), QStringLiteral("1234.50"));
    EXPECT_FALSE(value.IsChanged());
}

TEST(ZOLWidgetAdapters, DateAndCurrencyEditsFollowTheirValues) {
    TDateEdit dateEdit;
    TZOLDateEditAdapter dateAdapter(&dateEdit);
    TZOLDateTime date;
    date.SetControl(&dateAdapter);
    date.SetValue(EncodeDate(2026, 12, 18));
    EXPECT_EQ(dateEdit.Value(), EncodeDate(2026, 12, 18));
    date.Accept();
    // Changes the widget behind the attribute's back, as a user would; IsChanged has to reach it
    // through the adapter.
    dateEdit.SetValue(EncodeDate(2027, 1, 2));
    EXPECT_TRUE(date.IsChanged());
    EXPECT_EQ(date.Value(), EncodeDate(2027, 1, 2));

    TCurrencyEdit currencyEdit;
    TZOLDecimalEditAdapter currencyAdapter(&currencyEdit);
    TZOLDecimal amount;
    amount.SetControl(&currencyAdapter);
    amount.SetValue(QStringLiteral("1234.50"));
    EXPECT_EQ(currencyEdit.Value(), QStringLiteral("1234.50"));
    amount.Accept();
    // The decimal is compared as text, so this holds only if the currency edit gives "1234.50"
    // back with its zero; "1234.5" would count as a change.
    EXPECT_FALSE(amount.IsChanged());

    currencyEdit.SetValue(QStringLiteral("-7.25"));
    EXPECT_TRUE(amount.IsChanged());
    amount.Revert();
    EXPECT_EQ(currencyEdit.Value(), QStringLiteral("1234.50"));
    EXPECT_FALSE(amount.IsChanged());
}

TEST(ZOLBlob, StreamsCompareBySizeAndBytesAndEndAtTheirLastByte) {
    TMemoryStream a(QByteArray("abc"));
    TMemoryStream b(QByteArray("abc"));
    TMemoryStream c(QByteArray("abd"));
    TMemoryStream shorter(QByteArray("ab"));
    EXPECT_TRUE(StreamsEqual(a, b));
    // Comparing moves both streams to their end, so whoever reads one afterwards must set its
    // position first.
    EXPECT_EQ(a.Position(), 3);
    EXPECT_EQ(b.Position(), 3);
    EXPECT_FALSE(StreamsEqual(a, c));
    // Here "ab" is a prefix of "abc", so the size has to decide.
    EXPECT_FALSE(StreamsEqual(a, shorter));
    TMemoryStream empty1;
    TMemoryStream empty2;
    EXPECT_TRUE(StreamsEqual(empty1, empty2));
}

TEST(ZOLBlob, SetBlobSnapshotAcceptAndRevert) {
    TZOLBlob blob;
    TMemoryStream bytes(QByteArray("\x01\x02\x03", 3));
    // The source stands in mid-stream on purpose: SetBlob must copy all three bytes, not just the
    // one after position 2, and leave the copy at position 0.
    bytes.SetPosition(2);
    SetBlob(blob, bytes);
    EXPECT_TRUE(blob.Modified());
    EXPECT_EQ(blob.Value().Bytes(), QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(blob.Value().Position(), 0);
    EXPECT_TRUE(blob.IsChanged());

    blob.Accept();
    EXPECT_FALSE(blob.IsChanged());
    // Puts the flag down explicitly, so that the next check shows what SetBlob alone does when
    // given equal bytes from another stream.
    blob.SetModified(false);
    TMemoryStream same(QByteArray("\x01\x02\x03", 3));
    SetBlob(blob, same);
    EXPECT_FALSE(blob.Modified());

    auto snapshot = BlobSnapshot(blob);
    EXPECT_EQ(snapshot->Bytes(), blob.Value().Bytes());
    EXPECT_EQ(snapshot->Position(), 0);
    // Taking the snapshot reads the blob's stream, yet must leave it at the start for the next
    // reader.
    EXPECT_EQ(blob.Value().Position(), 0);

    TMemoryStream other(QByteArray("xyz"));
    SetBlob(blob, other);
    // Goes back to the three bytes accepted above, not to an empty blob.
    blob.Revert();
    EXPECT_EQ(blob.Value().Bytes(), QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(blob.Modified());
}

TEST(ZOLBlob, FollowsTheBoundImage) {
    QLabel label;
    TZOLImageLabelAdapter adapter(&label);
    TZOLBlob blob;
    blob.SetControl(&adapter);
    EXPECT_FALSE(blob.IsChanged());

    QPixmap red(4, 3);
    red.fill(Qt::red);
    label.setPixmap(red);
    EXPECT_TRUE(blob.IsChanged());
    EXPECT_TRUE(blob.Modified());
    // Kept as a separate QByteArray because Revert below drops the image from the blob.
    const QByteArray saved = blob.Value().Bytes();
    EXPECT_GT(saved.size(), 1);

    blob.Revert();
    // Nothing was accepted in this test, so the base is still the empty blob and Revert clears the
    // label.
    EXPECT_TRUE(label.pixmap().isNull());

    TMemoryStream stream(saved);
    SetBlob(blob, stream);
    // The bytes read from the label must decode to a picture of the same 4 by 3 size.
    EXPECT_EQ(label.pixmap().size(), QSize(4, 3));
}

}  // namespace
}  // namespace platdoc
