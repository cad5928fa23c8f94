/*
 * Feeds edits to the input formatters and checks which text survives. A formatter gets the value
 * before and after an edit and returns the one to keep: the new value, the old one or an adjusted
 * one. Some tests call it directly with old and new text, others type into a QLineEdit with
 * formatters installed, where each key is an edit on top of the previous result.
 */
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/kit_fixture.h"
#include "utils/zv_money_formatter.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace formatter_test_impl {

// One edit: the text before it, the text it would produce, and the text the formatter lets stand.
struct EditCase {
    const char* oldText;
    const char* typed;
    const char* kept;
};

// Both values have the cursor at the end, as after plain typing; tests that care about another
// selection build the value themselves.
TextEditingValue apply(const TextInputFormatter& f, const QString& oldT, const QString& newT) {
    return f.formatEditUpdate(TextEditingValue::atEnd(oldT), TextEditingValue::atEnd(newT));
}

} // namespace formatter_test_impl

using namespace formatter_test_impl;

TEST(PrecisionLimitFormatter, TwoPlaces) {
    const PrecisionLimitFormatter f(2, QStringLiteral("."));
    // Each row is a single edit, so a paste can differ from typing: "." alone becomes "0.", but
    // ".5" arriving at once is refused. A second leading zero is refused too, while "05" is kept.
    const EditCase cases[] = {
        {"", ".", "0."},
        {"", "-", "-"},
        {"-", "-.", "-"},
        {"12.3", "12.34", "12.34"},
        {"12.34", "12.345", "12.34"},
        {"1.2", "1.2.3", "1.2"},
        {"12", "12.", "12."},
        {"", ".5", ""},
        {"-", "-.5", "-"},
        {"0", "00", "0"},
        {"00", "001", "00"},
        {"", "0", "0"},
        {"0", "05", "05"},
        {"-0.", "-0.5", "-0.5"},
        {"12.3", "", ""},
        {"1", "1e", "1"}, // no exponent: a pasted "1e64" would read as a huge amount
        {"", "1e64", ""},
        {"1", "1x", "1"},
        {"", "+5", ""},
        {"1", "1,000", "1,000"}, // grouping, checked when the amount is read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(apply(f, c.oldText, c.typed).text, QString::fromLatin1(c.kept));
    }
    // "." becomes "0." with the cursor at its end.
    EXPECT_EQ(apply(f, "", "."), TextEditingValue::atEnd("0."));
    // A refused edit keeps the old selection too.
    const TextEditingValue old{"1.23", 1, 1};
    EXPECT_EQ(f.formatEditUpdate(old, TextEditingValue::atEnd("1.234")), old);
    // Deleting everything gives the empty value without selection.
    EXPECT_EQ(apply(f, "5", ""), TextEditingValue{});
}

TEST(PrecisionLimitFormatter, NoPlacesAndOtherSeparator) {
    const PrecisionLimitFormatter whole(0, QStringLiteral("."));
    // With no places allowed the separator itself is still accepted; the first digit after it is
    // what gets refused.
    EXPECT_EQ(apply(whole, "5", "5.").text, "5.");
    EXPECT_EQ(apply(whole, "5.", "5.1").text, "5.");
    const PrecisionLimitFormatter comma(2, QStringLiteral(","));
    EXPECT_EQ(apply(comma, "", ",").text, "0,");
    EXPECT_EQ(apply(comma, "1,23", "1,234").text, "1,23");
}

TEST(PrecisionLimitFormatter, GuardsATypedField) {
    KitWindow win;
    auto* edit = new QLineEdit(win.root);
    edit->show();
    installInputFormatters(edit, {std::make_shared<PrecisionLimitFormatter>(2, QStringLiteral("."))});
    edit->setFocus();
    // Key by key: "." turns into "0." with the cursor behind it, so the 5 lands at the end and
    // gives "0.5".
    QTest::keyClicks(edit, ".5");
    EXPECT_EQ(edit->text(), "0.5");
    // The 6 fills the second place and the 7 is refused, leaving four characters with the cursor
    // after the last.
    QTest::keyClicks(edit, "67");
    EXPECT_EQ(edit->text(), "0.56");
    EXPECT_EQ(edit->cursorPosition(), 4);
}

TEST(LengthLimitingTextInputFormatter, CutsLongEditsAndKeepsAFullText) {
    const LengthLimitingTextInputFormatter four(4);
    EXPECT_EQ(apply(four, "12", "123").text, "123");
    EXPECT_EQ(apply(four, "12", "123456").text, "1234"); // a paste is cut to the limit
    EXPECT_EQ(apply(four, "1234", "12345").text, "1234");
    // The emoji takes two UTF-16 units, making 5 in total. Cutting at 4 would split the pair, so
    // the cut moves back to 3.
    EXPECT_EQ(apply(four, "123", QString::fromUtf8("123\xF0\x9F\x98\x8A")).text, "123"); // no half emoji
    // A limit of -1 means no limit.
    const LengthLimitingTextInputFormatter unlimited(-1);
    EXPECT_EQ(apply(unlimited, "", QString(40, 'x')).text.size(), 40);
}

TEST(MoneyInputFormatters, DecimalsThenLengthOnATypedField) {
    // The separators are shared by the whole process, so they are fixed here and reset at the end
    // to keep other tests unaffected.
    ZVMoneyFormatter::setSeparators(QStringLiteral("."), QStringLiteral(","));
    KitWindow win;
    auto* edit = new QLineEdit(win.root);
    edit->show();
    const auto rules = ZVMoneyFormatter::getInputFormatterForMoney();
    ASSERT_EQ(rules.size(), 2);
    installInputFormatters(edit, rules);
    edit->setFocus();
    QTest::keyClicks(edit, "12345678901.234");
    // Eleven digits and the point use up the twelve characters, so the decimals no longer fit.
    EXPECT_EQ(edit->text(), "12345678901."); // twelve characters
    edit->clear();
    QTest::keyClicks(edit, "3.149");
    EXPECT_EQ(edit->text(), "3.14");

    auto* whole = new QLineEdit(win.root);
    installInputFormatters(whole, ZVMoneyFormatter::getInputFormatterForMoney(0, 5));
    whole->setFocus();
    // Here the rule of no decimals stops the input: "123." has four characters, still below the
    // limit of 5.
    QTest::keyClicks(whole, "123.4567");
    EXPECT_EQ(whole->text(), "123.");
    ZVMoneyFormatter::resetSeparators();
}

TEST(DomainIPTextInputFormatter, HostCheck) {
    const DomainIPTextInputFormatter f;
    // Four groups of digits pass without a range check, so 999 is accepted, while three groups are
    // not.
    for (const char* ok : {"example.com", "a-b.c-d.io", "192.168.1.10", "999.999.999.999"})
        EXPECT_TRUE(f.checkValue(ok)) << ok;
    for (const char* bad : {"localhost", "my_host.com", "example.c", "1.2.3", ""})
        EXPECT_FALSE(f.checkValue(bad)) << bad;
    // Clearing the field must stay possible, although checkValue refuses an empty text.
    EXPECT_EQ(apply(f, "a.com", "").text, "");
    EXPECT_EQ(apply(f, "a.com", "a.co_").text, "a.com");
}
