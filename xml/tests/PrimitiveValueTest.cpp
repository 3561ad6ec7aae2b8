#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSAtom.h"
#include "util/Exceptions.h"
#include "xml/inc/QV_XMLPrimitiveDatatypes.h"
#include "xml/tests/ValueTestSupport.h"
#include "xml/tests/XMLTestSupport.h"

using namespace valuetest;

TEST(PrimitiveValueTest, RealRoundsToFourDecimalsAndWritesNumberText)
{
    struct Case {
        const char16_t* text;
        double stored;
        const char* written;
    } cases[] = {
        // The stored values lie just below their decimal text, so the number
        // text rounds up with a carry and keeps the carry's zeros.
        {u"1.23456", 1.2346, "1.234600"}, {u"0.12345", 0.1235, "0.123500"}, {u"-0.12345", -0.1235, "-0.123500"},
        {u"0.25", 0.25, "0.25"},
        {u"2", 2.0, "2"},               {u"abc", 0.0, "0"},            {u" -2.5e1x", -25.0, "-25"},
    };
    for (const Case& c : cases) {
        XMLPD_Real r(c.text);
        EXPECT_EQ(r.GetValue(), c.stored);
        EXPECT_EQ(TextOf(r), c.written);
    }
    // Carry zeros of the number text stay, a bare point stays.
    EXPECT_EQ(TextOf(XMLPD_Real(2.675)), "2.675000");
    EXPECT_EQ(TextOf(XMLPD_Real(1.0000001)), "1.");
    EXPECT_EQ(TextOf(XMLPD_Real(std::numeric_limits<double>::quiet_NaN())), "NaN");
    EXPECT_EQ(TextOf(XMLPD_Real(-std::numeric_limits<double>::infinity())), "-Infinity");
}

TEST(PrimitiveValueTest, RealBinaryFormsReadBackRounded)
{
    struct Case {
        double value;
        const char* hex;
    } cases[] = {
        {3.0, "23 03"},
        {0.5, "64 00 00 00 3F"},
        {0.1, "84 9A 99 99 99 99 99 B9 3F"},
    };
    for (const Case& c : cases) {
        std::string bytes = BinOf(XMLPD_Real(c.value));
        EXPECT_EQ(Hex(bytes), c.hex);
        XMLPD_Real back;
        EXPECT_EQ(ReadBin(back, bytes), 0u);
        EXPECT_EQ(back.GetValue(), c.value);
    }
    XMLPD_Real rounded;
    ReadBin(rounded, BinOf(XMLPD_Real(0.123456)));
    EXPECT_EQ(rounded.GetValue(), 0.1235);
}

// Nothing finite becomes infinite, a value without a fourth decimal to round
// keeps every bit, and what the text writer writes reads back as the value
// it was written from, through the text as through the binary form.
TEST(PrimitiveValueTest, RealKeepsLargeValuesAndReadsBackItsOwnText)
{
    struct Case {
        const char16_t* text;
        double stored;
        bool nearest;  // whether that is the nearest double to the text
    } cases[] = {
        // Scaled by 10^4 first, these overflowed. The exponent is applied as
        // stored documents were read, one rounded multiplication by 10 or by
        // 0.1 per unit after the digits, and ends off the nearest double.
        // The values are the results of those steps, worked out once apart
        // from the code, in exact fractions rounded to a double at each step.
        // All lie beyond 2^39, where there is no fourth decimal to round.
        {u"9e304", 8.999999999999998e304, false},
        {u"-1.7976931348623157e308", -1.7976931348623145e308, false},
        // Written as plain digits longer than 31 characters.
        {u"1e31", 9.999999999999999e30, false},
        {u"1.5e40", 1.4999999999999996e40, false},
        {u"1e300", 1.0000000000000002e300, false},
        {u"12345678901234567890123456789012.5", 12345678901234567890123456789012.0, true},
        // Scaling and back gave it a fraction.
        {u"123456789012345", 123456789012345.0, true},
        // The scaled value, rounded to a half, decided the rounding alone.
        {u"352741164455.8483", 352741164455.8483, true},
        {u"1e-7", 0.0, false},  // four decimals
    };
    for (const Case& c : cases) {
        const std::u16string wide = c.text;
        const std::string text(wide.begin(), wide.end());
        // The C library's reading (the tests run in the C locale).
        EXPECT_EQ(c.nearest, c.stored == std::strtod(text.c_str(), nullptr)) << text;
        XMLPD_Real r(c.text);
        EXPECT_EQ(r.GetValue(), c.stored) << TextOf(r);
        const std::string written = TextOf(r);
        const XMLPD_Real fromText(std::u16string(written.begin(), written.end()).c_str());
        EXPECT_EQ(fromText.GetValue(), c.stored) << written;
        XMLPD_Real fromBinary;
        ReadBin(fromBinary, BinOf(r));
        EXPECT_EQ(fromBinary.GetValue(), c.stored) << written;
    }
}

// A whole part of 2^53 or more and its fraction are rounded together, once,
// in every value that reads numbers as text: from XML text and from a text
// record of the binary form.
TEST(PrimitiveValueTest, LargeNumbersWithAFractionReadAsTheNearestDouble)
{
    const double lower = 9007199254740994.0;   // "9007199254740993.5"
    const double upper = 18014398509481988.0;  // "18014398509481986.5"
    EXPECT_EQ(XMLPD_Real(u"9007199254740993.5").GetValue(), lower);
    EXPECT_EQ(TextOf(XMLPD_Real(u"-18014398509481986.5")), "-18014398509481988");
    XMLPD_Real fromRecord;
    EXPECT_EQ(ReadBin(fromRecord, std::string("\x33\x14\x13" "18014398509481986.5", 22)), 0u);
    EXPECT_EQ(fromRecord.GetValue(), upper);

    XMLPD_RealList list;
    list = u"9007199254740993.5 18014398509481986.5";
    EXPECT_EQ(list.GetValue(), (std::vector<double>{lower, upper}));
    EXPECT_EQ(TextOf(list), "9007199254740994 18014398509481988");
    XMLPD_RealList listFromRecord;
    EXPECT_EQ(ReadBin(listFromRecord, std::string("\x33\x14\x13" "9007199254740993.5 ", 22)), 0u);
    EXPECT_EQ(listFromRecord.GetValue(), (std::vector<double>{lower}));

    XMLPD_XYPair pair;
    pair = u"9007199254740993.5 18014398509481986.5";
    EXPECT_EQ(TextOf(pair), "9007199254740994 18014398509481988");
    XMLPD_Matrix matrix;
    matrix = u"[1 0 0 1 9007199254740993.5 18014398509481986.5";
    EXPECT_EQ(matrix.GetValue(), QVPSMatrix(1, 0, 0, 1, lower, upper));
    XMLPD_Rect rect;
    rect = u"0 0 9007199254740993.5 18014398509481986.5";
    EXPECT_EQ(rect.GetValue(), QVS::Rect(0, 0, lower, upper));
}

TEST(PrimitiveValueTest, IntegerTextSaturatesAndRefusesOverlongText)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    } cases[] = {
        {u" 42abc", 42},
        {u"xyz", 0},
        {u"-7", -7},
        {u"+15", 15},
        {u"99999999999999999999", 2147483647},
        {u"-99999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLPD_Integer(c.text).GetValue(), c.value) << std::string(c.text, c.text + 3);
    EXPECT_EQ(TextOf(XMLPD_Integer(-7)), "-7");
    EXPECT_EQ(Hex(BinOf(XMLPD_Integer(128))), "43 80 00");

    std::u16string longest(63, u'1');
    XMLPD_Integer i;
    EXPECT_FALSE(ThrowsZero([&] { i = longest.c_str(); }));
    EXPECT_EQ(i.GetValue(), 2147483647);
    std::u16string tooLong(64, u'1');
    i.SetValue(5);
    EXPECT_EQ(Refusal([&] { i = tooLong.c_str(); }), "XMLPD_Integer::Parse() text longer than 63 characters");
    EXPECT_EQ(i.GetValue(), 5);
}

TEST(PrimitiveValueTest, BooleanAcceptsOnlyExactWords)
{
    XMLPD_Boolean b;
    b = u"true";
    EXPECT_TRUE(b.GetValue());
    EXPECT_EQ(TextOf(b), "true");
    EXPECT_EQ(Hex(BinOf(b)), "21 01");
    b = u"false";
    EXPECT_FALSE(b.GetValue());
    struct Bad {
        const char16_t* text;
        const char* refusal;
    } bad[] = {
        {u"True", "XMLPD_Boolean::Parse() incorrect value: True"},
        {u" true", "XMLPD_Boolean::Parse() incorrect value:  true"},
        {u"", "XMLPD_Boolean::Parse() incorrect value: "},
        {u"falsefalsefalsefalsefalsefalse!!", "XMLPD_Boolean::Parse() text longer than 31 characters"},
        {u"1", "XMLPD_Boolean::Parse() incorrect value: 1"},
    };
    for (const Bad& c : bad) {
        b.SetValue(true);
        EXPECT_EQ(Refusal([&] { b = c.text; }), c.refusal);
        EXPECT_TRUE(b.GetValue());
    }
    EXPECT_EQ("QV_XMLPrimitiveDatatypes:389", xmltest::tracedFrom("XMLPD_Boolean::Parse() incorrect value: 1"));
    XMLPD_Boolean fromText;
    ReadBin(fromText, std::string("\x33\x05\x04true", 7));
    EXPECT_TRUE(fromText.GetValue());
}

TEST(PrimitiveValueTest, RealListTextAndBinary)
{
    XMLPD_RealList list;
    EXPECT_FALSE(list.IsSet());
    list = u"1 2.5  3";
    EXPECT_EQ(list.GetValue(), (std::vector<double>{1, 2.5, 3}));
    EXPECT_EQ(TextOf(list), "1 2.5 3");
    EXPECT_EQ(Hex(BinOf(list)), "20 03 23 01 64 00 00 20 40 23 03");

    XMLPD_RealList appended;
    appended.GetValue() = {1, 2};
    appended = u"4";
    EXPECT_EQ(appended.GetValue(), (std::vector<double>{1, 2, 4}));

    // Reading always makes progress: it stops where no number can be read.
    struct Case {
        const char16_t* text;
        std::vector<double> values;
    } cases[] = {
        {u"1,2", {1}}, {u"a", {}}, {u"-x 3", {}}, {u"1 -", {1}}, {u"  ", {}}, {u".5 7", {0.5, 7}},
    };
    for (const Case& c : cases) {
        XMLPD_RealList l;
        l = c.text;
        EXPECT_EQ(l.GetValue(), c.values);
    }

    XMLPD_RealList replaced;
    replaced.GetValue() = {9, 9, 9};
    ReadBin(replaced, BinOf(list));
    EXPECT_EQ(replaced.GetValue(), (std::vector<double>{1, 2.5, 3}));

    XMLPD_RealList fromString;
    fromString.GetValue() = {7};
    ReadBin(fromString, std::string("\x33\x04\x03" "1 2", 6));
    EXPECT_EQ(fromString.GetValue(), (std::vector<double>{7, 1, 2}));

    XMLPD_RealList wrongType;
    xmltest::systemTracer().clear();
    xmltest::systemTracer().flags = QVS::TRACE_CHECK;
    try {
        ReadBin(wrongType, std::string("\x23\x01", 2));
        ADD_FAILURE() << "an integer is not a real list";
    } catch (const QVS::Exception& e) {
        EXPECT_EQ(e.getMessage(), u"TypeCheckError XMLPD_RealList::operator =(QV_QuorinParser& parser)");
        EXPECT_EQ(e.getCode(), 0);
    }
    xmltest::systemTracer().flags = 0;
    EXPECT_EQ("QV_XMLPrimitiveDatatypes:1306",
              xmltest::tracedFrom("XMLPD_RealList::operator =(QV_QuorinParser& parser); TypeCheck"));
}

TEST(PrimitiveValueTest, MatrixRectAndPairText)
{
    XMLPD_Matrix m;
    EXPECT_EQ(m.GetValue(), QVPSMatrix());
    m = u"[1 0 0 1 10 20";
    EXPECT_EQ(m.GetValue(), QVPSMatrix(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(TextOf(m), "1 0 0 1 10 20");
    m = u"  [[2\t3";
    EXPECT_EQ(m.GetValue(), QVPSMatrix(2, 3, 0, 0, 0, 0));
    EXPECT_EQ(BinOf(m).substr(0, 2), std::string("\x20\x06", 2));

    XMLPD_Rect r;
    EXPECT_FALSE(r.IsSet());
    r = u"-1 -1 -1 0";
    EXPECT_TRUE(r.IsSet());
    r.SetValue(QVS::Rect(std::nan(""), -1, -1, -1));
    EXPECT_TRUE(r.IsSet());

    XMLPD_XYPair p;
    EXPECT_FALSE(p.IsSet());
    p = u"  [3 4";
    EXPECT_EQ(p.GetValue().x, 3);
    EXPECT_EQ(p.GetValue().y, 4);
    EXPECT_EQ(TextOf(p), "3 4");
    XMLPD_XYPair back;
    ReadBin(back, BinOf(p));
    EXPECT_TRUE(back.IsEqual(p));
}

TEST(PrimitiveValueTest, FixedFormsReadBackWhatTheyWriteHoweverLong)
{
    // Six numbers of 1e30, the largest finite values and spaces beyond any
    // short buffer: every text written reads back as the values written.
    const double big = std::numeric_limits<double>::max();
    for (const QVPSMatrix& value : {QVPSMatrix(1e30, 1e30, 1e30, 1e30, 1e30, 1e30),
                                    QVPSMatrix(big, -big, 1e200, -0.125, 0.5, 1.25)}) {
        XMLPD_Matrix m(value);
        const std::string text = TextOf(m);
        EXPECT_GT(text.size(), 127u);
        XMLPD_Matrix back;
        back = std::u16string(text.begin(), text.end()).c_str();
        EXPECT_TRUE(back.IsEqual(m)) << text;
        EXPECT_EQ(TextOf(back), text);
    }
    XMLPD_XYPair p;
    p = (std::u16string(300, u' ') + u"3 4").c_str();
    EXPECT_EQ(TextOf(p), "3 4");
    XMLPD_Rect r;
    r = (u"1" + std::u16string(300, u'0') + u" 2 3 4").c_str();
    EXPECT_EQ(r.GetValue(), QVS::Rect(1e300, 2, 3, 4));
}

TEST(PrimitiveValueTest, StringsAndTokens)
{
    XMLPD_CString c;
    c = u"A\u0141\u00E9";  // U+0141 keeps its low byte 0x41
    EXPECT_EQ(c.GetValue(), "AA\xE9");
    EXPECT_EQ(TextOf(c), "AA\xC3\xA9");  // bytes widened as Latin-1
    EXPECT_EQ(Hex(BinOf(XMLPD_CString("ab"))), "30 02 61 62");
    EXPECT_EQ(Hex(BinOf(XMLPD_CString())), "10");
    EXPECT_TRUE(c == "AA\xE9");
    EXPECT_FALSE(XMLPD_CString().IsSet());

    XMLPD_WString w;
    w = u"a<\"&\t";
    EXPECT_EQ(TextOf(w), "a&lt;&quot;&amp;&#x9;");
    EXPECT_EQ(Hex(BinOf(XMLPD_WString(u"abc"))), "33 04 03 61 62 63");
    XMLPD_WString back;
    ReadBin(back, BinOf(w));
    EXPECT_TRUE(back == w);

    XMLPD_NMTOKEN t;
    EXPECT_FALSE(t.IsSet());
    t = u"caf\u00E9";
    EXPECT_TRUE(t.IsSet());
    EXPECT_EQ(t.GetValue()->name, "caf\xC3\xA9");  // modified UTF-8
    EXPECT_EQ(TextOf(t), "caf\xC3\xA9");           // not encoded twice
    XMLPD_NMTOKEN same(t.GetValue());
    EXPECT_TRUE(same.IsEqual(t));
    XMLPD_NMTOKEN fromBin;
    ReadBin(fromBin, BinOf(t));
    EXPECT_TRUE(fromBin.IsEqual(t));
    XMLPD_NMTOKEN empty;
    empty = u"";
    EXPECT_FALSE(empty.IsSet());
    EXPECT_EQ(Hex(BinOf(empty)), "12");
}

// The string GetValue hands out stays the value through every later change,
// whatever the text's length (the longest is beyond the pool's classes),
// whether its units fit in one byte each or not, and wherever a new text
// comes from, its own units included.
TEST(PrimitiveValueTest, WStringHandsOutOneStableString)
{
    for (char16_t high : {u'a', u'\u00E9', u'\u4E2D'})
        for (size_t n : {0, 1, 7, 8, 300, 5000}) {
            SCOPED_TRACE(n);
            std::u16string text(n, u'x');
            for (size_t i = 0; i < n; ++i)
                text[i] = static_cast<char16_t>(u'a' + i % 26);
            if (n > 0)
                text[n / 2] = high;
            XMLPD_WString w(text);
            EXPECT_EQ(XMLPD_WString::Wide(w).view(), text);
            EXPECT_EQ(w.IsSet(), n > 0);
            XMLPD_WString copy(w);
            std::u16string& s = w.GetValue();
            EXPECT_EQ(s, text);
            s += u"!";
            EXPECT_TRUE(w == (text + u"!").c_str());
            EXPECT_EQ(Hex(BinOf(w)), Hex(BinOf(XMLPD_WString(text + u"!"))));
            w = u"other";
            EXPECT_EQ(s, u"other");
            EXPECT_EQ(&s, &w.GetValue());
            w.Assign(s.data() + 1, 3);
            EXPECT_EQ(s, u"the");

            XMLPD_WString moved(std::move(copy));
            EXPECT_EQ(XMLPD_WString::Wide(moved).view(), text);
            EXPECT_FALSE(copy.IsSet());
            copy = moved;
            EXPECT_TRUE(copy.IsEqual(moved));
            EXPECT_TRUE(copy.IsEqual(XMLPD_WString(text)));
            EXPECT_EQ(TextOf(copy), TextOf(XMLPD_WString(text)));
            {
                const XMLPD_WString::Wide units(moved);
                moved.Assign(units.data() + n / 4, n / 2);
            }
            EXPECT_EQ(XMLPD_WString::Wide(moved).view(), text.substr(n / 4, n / 2));
            EXPECT_EQ(Hex(BinOf(moved)), Hex(BinOf(XMLPD_WString(text.substr(n / 4, n / 2)))));
            w = std::move(moved);
            EXPECT_EQ(s, text.substr(n / 4, n / 2));
            EXPECT_TRUE(w.IsEqual(XMLPD_WString(text.substr(n / 4, n / 2))));
            // A value widened on demand still equals the same text stored.
            EXPECT_EQ(XMLPD_WString(text.substr(n / 4, n / 2)) != w, false);
        }
    // Short values live in the value itself: changing one leaves the others.
    for (const char16_t* t : {u"1", u"no", u"~ ", u"\u00E9", u"a\t", u"\u00E9x", u"\u4E2D", u"1234567"}) {
        XMLPD_WString a{std::u16string(t)};
        XMLPD_WString b;
        b = t;
        EXPECT_TRUE(a.IsEqual(b));
        EXPECT_TRUE(b == t);
        EXPECT_EQ(Hex(BinOf(a)), Hex(BinOf(b)));
        a.GetValue() += u"x";
        b.Assign(u"zz", 2);
        EXPECT_EQ(XMLPD_WString::Wide(a).view(), std::u16string(t) + u"x");
        EXPECT_EQ(XMLPD_WString::Wide(XMLPD_WString(std::u16string(t))).view(), t);
        EXPECT_FALSE(b == t);
    }
    // Readers on several threads may each be the first to ask for the string.
    for (int round = 0; round < 50; ++round) {
        const XMLPD_WString shared(std::u16string(100, u'q'));
        std::vector<const std::u16string*> seen(4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] { seen[t] = &shared.GetValue(); });
        for (std::thread& t : threads)
            t.join();
        for (const std::u16string* each : seen)
            ASSERT_EQ(seen[0], each);
        EXPECT_EQ(*seen[0], std::u16string(100, u'q'));
    }
}

TEST(PrimitiveValueTest, DifferentClassesNeverCompareEqual)
{
    XMLPD_Integer i(1);
    XMLPD_Real r(1.0);
    EXPECT_FALSE(i.IsEqual(r));
    EXPECT_FALSE(r.IsEqual(i));
    XMLPD_CString c("a");
    XMLPD_WString w(u"a");
    XMLPD_NMTOKEN t("a");
    EXPECT_FALSE(c.IsEqual(w));
    EXPECT_FALSE(w.IsEqual(t));
    EXPECT_FALSE(t.IsEqual(c));
    EXPECT_TRUE(i.IsEqual(XMLPD_Integer(1)));
    XMLPD_Real nan(std::nan(""));
    EXPECT_FALSE(nan.IsEqual(nan));
    EXPECT_EQ(w.GetType()->name, "WString");
}
