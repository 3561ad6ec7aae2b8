#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "module/TranslatedMessage.h"
#include "module/Translator.h"
#include "platform/UserLocale.h"
#include "module/tests/NestedChains.h"
#include "module/tests/StoredBytes.h"
#include "platform/tests/OnThreadStack.h"
#include "util/Exceptions.h"
#include "util/LocaleSnapshot.h"
#include "util/StringUtils.h"

using namespace stored;

namespace {

std::string failureOf(const std::string& bytes) {
    try {
        TranslatedMessage m;
        m.fromBuffer(bytes);
        std::u16string out;
        m.substitute(out, nullptr);
    } catch (const QVS::Throwable& e) {
        return QVS::toNarrow(e.getMessage());
    } catch (int) {
        return "int";
    }
    return "no failure";
}

std::u16string render(const std::string& bytes, Translator* translator = nullptr,
                      SubstitutionObserver* observer = nullptr) {
    TranslatedMessage m;
    m.fromBuffer(bytes);
    std::u16string out;
    m.substitute(out, translator, observer);
    return out;
}

class FakeTranslator : public Translator {
public:
    FakeTranslator(int32_t system, QVS::Locale* locale) : system(system), loc(locale) {}
    int32_t measurementSystem() override { return system; }
    QVS::Locale* locale() override { return loc; }
    void translate(int32_t id, const std::u16string& defaultText, std::u16string& out) override {
        auto found = texts.find(id);
        out = found != texts.end() ? found->second : defaultText;
    }
    std::map<int32_t, std::u16string> texts;

private:
    int32_t system;
    QVS::Locale* loc;
};

QVS::LocaleSnapshot& groupingLocale() {
    static QVS::LocaleSnapshot locale("C");
    static bool once = (locale.setNumericConventions(",", ".", "\3"), true);
    (void)once;
    return locale;
}

}  // namespace

// ---- Reading the stored form ---------------------------------------------------

TEST(StoredMessage, PlainTextTag) {
    TranslatedMessage m;
    m.fromBuffer(raw({4}) + i32(7) + ustr(u"x") + "trailing bytes are ignored");
    EXPECT_EQ(m.id, 7);
    EXPECT_EQ(m.text, u"x");
    EXPECT_FALSE(m.plural);
    EXPECT_TRUE(m.parameters.empty());
    EXPECT_EQ(m.subMessages, nullptr);
}

TEST(StoredMessage, AllParameterKindsAndNestedMessage) {
    const std::string nested = message(0x99, u"inner", signedParam("k", -3), 1);
    const std::string params = signedParam("s", -5) + unsignedParam("u", 4000000000u) + realParam("r", 0.1) +
                               stringParam("t", 12, u"str") + messageParam("m", nested);
    TranslatedMessage m;
    m.fromBuffer(message(1, u"text", params, 5));
    ASSERT_EQ(m.parameters.size(), 5u);
    EXPECT_EQ(m.parameters[0].first, "s");
    EXPECT_EQ(m.parameters[0].second.type, TranslatedMessage::Param::Signed);
    EXPECT_EQ(m.parameters[0].second.signedValue, -5);
    EXPECT_EQ(m.parameters[1].second.unsignedValue, 4000000000u);
    EXPECT_EQ(m.parameters[2].second.realValue, 0.1);
    EXPECT_EQ(m.parameters[3].second.stringValue->id, 12);
    EXPECT_EQ(m.parameters[3].second.stringValue->text, u"str");
    const TranslatedMessage& inner = *m.parameters[4].second.messageValue;
    EXPECT_EQ(inner.id, 0x99);  // the kind byte 5 was the nested message's tag
    EXPECT_EQ(inner.text, u"inner");
    EXPECT_EQ(inner.parameters.at(0).second.signedValue, -3);
    EXPECT_EQ(m.subMessages, nullptr);  // a count of 0 makes no list

    TranslatedMessage copy(m);  // deep copy
    m.parameters.clear();
    EXPECT_EQ(copy.parameters[4].second.messageValue->text, u"inner");
}

namespace {

// What a parameter holds, exactly, to compare copies by.
std::string held(const TranslatedMessage::Param& param) {
    using Param = TranslatedMessage::Param;
    char real[40];
    switch (param.type) {
    case Param::None: return "none";
    case Param::Signed: return "signed " + std::to_string(param.signedValue);
    case Param::Unsigned: return "unsigned " + std::to_string(param.unsignedValue);
    case Param::Real: std::snprintf(real, sizeof real, "real %a", param.realValue); return real;
    case Param::String:
        return "string " + std::to_string(param.stringValue->id) + " " + QVS::toNarrow(param.stringValue->text);
    case Param::Message: {
        std::u16string out;
        return "message " + QVS::toNarrow(param.messageValue->substitute(out, nullptr));
    }
    }
    return "unknown";
}

}  // namespace

TEST(StoredMessage, ParametersCopyAndMoveTheValueTheyHold) {
    using Param = TranslatedMessage::Param;
    TranslatedMessage nested;
    nested.fromBuffer(message(0, u"<%^k^%>", signedParam("k", -3), 1, plain(0, u"sub"), 1));
    const Param kinds[] = {Param(),
                           Param::makeSigned(-5),
                           Param::makeUnsigned(4000000000u),
                           Param::makeReal(0.1),
                           Param::makeString(TranslatedString(3, u"str")),
                           Param::makeMessage(nested)};
    for (const Param& original : kinds) {
        const std::string expected = held(original);
        SCOPED_TRACE(expected);
        Param copy(original);
        EXPECT_EQ(held(copy), expected);
        if (copy.type == Param::String) {
            EXPECT_NE(copy.stringValue, original.stringValue);
        }
        if (copy.type == Param::Message) {
            EXPECT_NE(copy.messageValue, original.messageValue);
        }
        Param moved(std::move(copy));
        EXPECT_EQ(held(moved), expected);
        EXPECT_EQ(copy.type, Param::None);  // the value has one owner
        for (const Param& before : kinds) {
            Param assigned(before);
            assigned = original;
            EXPECT_EQ(held(assigned), expected);
            const Param& alias = assigned;
            assigned = alias;
            EXPECT_EQ(held(assigned), expected);
        }
    }
    EXPECT_EQ(held(kinds[5]), "message <-3>sub");
}

TEST(StoredMessage, PluralReadsNoSubMessageCount) {
    TranslatedMessage m;
    // 0xFF would be an invalid count; a plural message never reads it.
    m.fromBuffer(pluralMessage(0, u"a|b", signedParam("n", 2), 1) + raw({0xFF}));
    EXPECT_TRUE(m.plural);
    EXPECT_EQ(m.subMessages, nullptr);
}

TEST(StoredMessage, SubMessagesAreReadAndAppended) {
    const std::string subs = plain(0, u" two") + message(0, u" three", std::string(), 0);
    TranslatedMessage m;
    m.fromBuffer(message(0, u"one", std::string(), 0, subs, 2));
    ASSERT_NE(m.subMessages, nullptr);
    EXPECT_EQ(m.subMessages->size(), 2u);
    std::u16string out;
    EXPECT_EQ(m.substitute(out, nullptr), u"one two three");
    // Only sub-messages: the empty text does not stop the rendering.
    EXPECT_EQ(render(message(0, u"", std::string(), 0, plain(0, u"x"), 1)), u"x");
}

TEST(StoredMessage, RefillingReplacesEarlierContent) {
    TranslatedMessage m;
    m.fromBuffer(message(0, u"a", signedParam("n", 1), 1, plain(0, u"s"), 1));
    m.fromBuffer(message(0, u"b", std::string(), 0));
    EXPECT_TRUE(m.parameters.empty());
    EXPECT_EQ(m.subMessages, nullptr);
}

TEST(StoredMessage, Failures) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string failure;
    };
    const Case cases[] = {
        {"empty input", "", "QVPSBinDataReader::PeekUChar: Unexpected EOF"},
        {"unknown tag", raw({7}) + i32(0), "TranslatedMessage::fromData type check"},
        {"parameter kind 0", message(0, u"", astr("p") + raw({0}), 1), "TranslatedMessage::Param::_debug not implemented"},
        {"parameter kind 7", message(0, u"", astr("p") + raw({7}), 1), "TranslatedMessage::Param::_debug not implemented"},
        {"kind byte missing", raw({5}) + i32(0) + ustr(u"") + u32(1) + astr("p"), "QVPSBinDataReader::PeekUChar: Unexpected EOF"},
        {"plural without bar", pluralMessage(0, u"none", signedParam("n", 1), 1),
         "TranslatedMessage::substitute Error in Plural"},
        // A huge count is no reason to allocate: the data runs out first.
        {"count beyond the data", raw({5}) + i32(0) + ustr(u"") + u32(0xFFFFFFFFu) + signedParam("a", 1),
         "QVPSBinDataReader::ReadUChar: Unexpected EOF"},
    };
    for (const Case& c : cases) EXPECT_EQ(failureOf(c.bytes), c.failure) << c.what;
    // A string cut short and a value of the wrong type fail in the reader.
    EXPECT_NE(failureOf(plain(0, u"abc").substr(0, 5)), "no failure");
    EXPECT_NE(failureOf(raw({4}) + f64(1.5) + ustr(u"x")), "no failure");
    // What was read before a failure stays; a number cut short is a
    // parameter of its type with the value 0, not what the memory held.
    const std::string whole = message(0, u"", realParam("r", 1.5), 1);
    TranslatedMessage partial;
    EXPECT_THROW(partial.fromBuffer(whole.substr(0, whole.size() - 6)), QVS::Throwable);
    ASSERT_EQ(partial.parameters.size(), 1u);
    EXPECT_EQ(held(partial.parameters[0].second), held(TranslatedMessage::Param::makeReal(0)));
}

TEST(StoredMessage, NestingIsCapped) {
    auto nestedChain = [](int depth) {
        std::string bytes = message(0, u"leaf", std::string(), 0);
        for (int i = 0; i < depth; ++i) bytes = message(0, u"%^p^%", messageParam("p", bytes), 1);
        return bytes;
    };
    EXPECT_EQ(render(nestedChain(50)), u"leaf");
    EXPECT_EQ(failureOf(nestedChain(TranslatedMessage::maxNesting + 5)),
              "TranslatedMessage::fromData nesting too deep");
    // The same cap for chains of sub-messages.
    std::string subs = plain(0, u"x");
    for (int i = 0; i < TranslatedMessage::maxNesting + 5; ++i) subs = message(0, u"", std::string(), 0, subs, 1);
    EXPECT_EQ(failureOf(subs), "TranslatedMessage::fromData nesting too deep");
}

// Reading, rendering, copying and destroying keep their levels off the
// thread's stack: a message nested as deep as the reader allows is handled
// on a stack far smaller than its levels would take one frame each. 32 KiB
// is the least a Python thread may be given; the sanitizer build's larger
// frames fit in it as well.
TEST(StoredMessage, NestingAtTheLimitNeedsNoLargeStack) {
    for (const Chain& chain : chains) {
        const std::string atLimit = chainOf(chain, TranslatedMessage::maxNesting);
        const std::string pastLimit = chain.wrap(atLimit);
        const std::u16string expected = chain.rendered(TranslatedMessage::maxNesting);
        for (const size_t stackKiB : {32, 128}) {
            SCOPED_TRACE(std::string(chain.what) + " on " + std::to_string(stackKiB) + " KiB");
            RunOnThreadStack(stackKiB * 1024, [&] {
                EXPECT_EQ(render(atLimit), expected);
                EXPECT_EQ(failureOf(pastLimit), "TranslatedMessage::fromData nesting too deep");

                auto read = std::make_unique<TranslatedMessage>();
                read->fromBuffer(atLimit);
                TranslatedMessage copy(*read);
                TranslatedMessage assigned;
                assigned = copy;
                read.reset();
                std::u16string out;
                EXPECT_EQ(assigned.substitute(out, nullptr), expected);
                if (!copy.parameters.empty()) {  // the nested message one level down
                    const std::u16string below = chain.rendered(TranslatedMessage::maxNesting - 1);
                    const TranslatedMessage::Param nested(copy.parameters.back().second);
                    EXPECT_EQ(nested.translate("", out, nullptr, nullptr), below);
                    out.clear();
                    EXPECT_TRUE(copy.substituteParam("p", out, nullptr, nullptr));
                    EXPECT_EQ(out, below);
                }
            });
        }
    }
}

// ---- Rendering -----------------------------------------------------------------

TEST(Substitute, Placeholders) {
    struct Case {
        std::u16string text;
        std::string params;
        uint32_t count;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"%^n^% files", signedParam("n", 3), 1, u"3 files"},
        {u"a %^x^% b", signedParam("n", 3), 1, u"a  b"},               // unknown name: dropped
        {u"100% sure", signedParam("n", 3), 1, u"100% sure"},          // no %^ or %!: unchanged
        {u"%!x!% and %^n^%", signedParam("n", 3), 1, u"%!x!% and 3"},  // %! stays
        {u"%!only", signedParam("n", 3), 1, u"%!only"},
        {u"ab%^%cd", signedParam("n", 3), 1, u"abcd"},                 // empty name, no such parameter
        {u"ab%^%cd", signedParam("", 9), 1, u"ab9cd"},
        {u"%%^n^%%", signedParam("n", 3), 1, u"%3%"},
        {u"%^n", signedParam("n", 3), 1, u"%^n"},                      // never closed
        {u"%^n%", signedParam("n", 3), 1, u"%^n%"},                    // closing % without ^
        {u"%^s^%", stringParam("s", 0, u"%^s^%"), 1, u"%^s^%"},        // inserted text is not rescanned
        {u"%^n^%%^n^%", signedParam("n", 1) + signedParam("n", 2), 2, u"11"},  // first of equal names
        {u"%^t^%", stringParam("t", 44, u"default"), 1, u"default"},
        {u"no params %^n^%", std::string(), 0, u"no params %^n^%"},
        {u"%^u^%", unsignedParam("u", 4000000000u), 1, u"4000000000"},
        {u"%^i^%", signedParam("i", -1234567), 1, u"-1234567"},        // the default locale has no grouping
        {u"%^r^%", realParam("r", 3.14159), 1, u"3.14"},
        {u"%^r^%", realParam("r", 2.0), 1, u"2"},
        {u"%^r^%", realParam("r", -0.001), 1, u"0"},
        {u"%^r^%", realParam("r", std::numeric_limits<double>::quiet_NaN()), 1, u"NaN"},
        {u"%^r^%", realParam("r", -std::numeric_limits<double>::infinity()), 1, u"-Infinity"},
        {u"%^m^%", messageParam("m", message(0, u"<%^k^%>", signedParam("k", 5), 1)), 1, u"<5>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(message(0, c.text, c.params, c.count)), c.expected) << QVS::toNarrow(c.text);
}

TEST(Substitute, PluralChoice) {
    struct Case {
        std::string params;
        uint32_t count;
        std::u16string expected;
    };
    const Case cases[] = {
        {signedParam("n", 1), 1, u"one 1"},
        {unsignedParam("n", 1), 1, u"one 1"},
        {signedParam("n", 0), 1, u"many 0"},
        {signedParam("n", 2), 1, u"many 2"},
        {realParam("n", 1.0), 1, u"many 1"},       // only integers choose the singular
        {std::string(), 0, u"many %^n^%"},         // no parameter: the plural form
    };
    for (const Case& c : cases)
        EXPECT_EQ(render(pluralMessage(0, u"one %^n^%|many %^n^%", c.params, c.count)), c.expected);
}

TEST(Substitute, UnitsMetric) {
    struct Case {
        double value;
        const char* unitList;
        std::u16string expected;
    };
    const Case cases[] = {
        {72, "pt;mm", u"25.4 mm"},
        {72, "_pt;mm", u"25.4"},
        {1, "m", u"1 m"},
        {72, "pt", u"25.4 mm"},            // pt is never the target: the metric default
        {1, "in;pt", u"25.4 mm"},
        {1, "cm;in", u"1 cm"},
        {1000, "micron;mm", u"1000 micron"}, // already a metric unit
        {1000, "mils;mm", u"25.4 mm"},
        {1.23456, "mm#3", u"1.235 mm"},
        {1.26, "mm#x", u"1.3 mm"},         // unparsable precision: the row's digits
        // printf's digits, trailing zeros removed; past the 1074th all are zeros.
        {0.1, "mm#99", u"0.1000000000000000055511151231257827021181583404541015625 mm"},
        {0.1, "mm#2147483647", u"0.1000000000000000055511151231257827021181583404541015625 mm"},
        {0.123456789, "mm#-7", u"0.123457 mm"},  // negative: as if none were given, six digits
        {72, "none", u"72"},
        {72, "pt;none;mm", u"72"},         // "none" is a target and gets no name
        {72, "pt;furlong;mm", u"25.4 mm"}, // unknown item ends the walk: default unit
        {1.5, "furlong;mm", u"1.5"},       // unknown source: as if no unit list
        {1.5, "_", u"1.5"},
    };
    for (const Case& c : cases) {
        const std::u16string text = u"%^v:" + QVS::toWide(c.unitList) + u"^%";
        EXPECT_EQ(render(message(0, text, realParam("v", c.value), 1)), c.expected) << c.unitList;
    }
    EXPECT_EQ(render(message(0, u"%^v:pt;mm^%", signedParam("v", 72), 1)), u"25.4 mm");
    EXPECT_EQ(render(message(0, u"%^v:zz^%", signedParam("v", 72), 1)), u"72");
}

TEST(Substitute, UnitsImperialAndTranslatedNames) {
    FakeTranslator imperial(1, nullptr);
    struct Case {
        double value;
        const char* unitList;
        std::u16string expected;
    };
    const Case cases[] = {
        {72, "pt;mm", u"1 \""},
        {1, "m", u"39.37 \""},
        {72, "pt;mm;ft", u"0.1 feet"},
        {1, "mm;mils", u"39 mils"},
        {72, "_pt;mm", u"1"},
    };
    for (const Case& c : cases) {
        const std::u16string text = u"%^v:" + QVS::toWide(c.unitList) + u"^%";
        EXPECT_EQ(render(message(0, text, realParam("v", c.value), 1), &imperial), c.expected) << c.unitList;
    }
    FakeTranslator metric(0, nullptr);
    metric.texts[0x44fe] = u"Millimeter";
    metric.texts[77] = u"Length %^v:pt;mm^%";
    EXPECT_EQ(render(message(77, u"unused", realParam("v", 72), 1), &metric), u"Length 25.4 Millimeter");
}

TEST(Substitute, TranslatorLocaleGroupsIntegersButNotReals) {
    FakeTranslator translator(0, &groupingLocale());
    const std::string params = signedParam("i", -1234567) + unsignedParam("u", 1234) + realParam("r", 1234.5);
    EXPECT_EQ(render(message(0, u"%^i^% %^u^% %^r^%", params, 3), &translator), u"-1.234.567 1.234 1234.5");
    EXPECT_EQ(render(message(0, u"%^r:mm^%", realParam("r", 1234.56), 1), &translator), u"1.234,6 mm");
}

TEST(Substitute, ObserverSeesEachRenderedParameter) {
    struct Recorder : SubstitutionObserver {
        std::vector<std::pair<std::string, std::u16string>> seen;
        void parameterSubstituted(const std::string& name, const std::u16string& text, Translator*) override {
            seen.emplace_back(name, text);
        }
    } recorder;
    render(message(0, u"%^a^% %^b:pt;mm^% %^zz^%", signedParam("a", 1) + realParam("b", 72), 2), nullptr, &recorder);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0], std::make_pair(std::string("a"), std::u16string(u"1")));
    EXPECT_EQ(recorder.seen[1], std::make_pair(std::string("b"), std::u16string(u"25.4 mm")));
    // A nested message's own parameters are seen first, then the message
    // with all it rendered.
    recorder.seen.clear();
    const std::string inner = message(0, u"<%^k^%>", signedParam("k", 5), 1, plain(0, u"+"), 1);
    render(message(0, u"%^m^%%^m^%", messageParam("m", inner), 1), nullptr, &recorder);
    using Seen = std::vector<std::pair<std::string, std::u16string>>;
    EXPECT_EQ(recorder.seen, (Seen{{"k", u"5"}, {"m", u"<5>+"}, {"k", u"5"}, {"m", u"<5>+"}}));
}

TEST(Substitute, RepeatedNestedPlaceholdersCannotExplode) {
    // Each level doubles the text: 2^60 units from a few hundred bytes.
    std::string bytes = message(0, u"0123456789abcdef", std::string(), 0);
    for (int i = 0; i < 60; ++i) bytes = message(0, u"%^p^%%^p^%", messageParam("p", bytes), 1);
    EXPECT_EQ(failureOf(bytes), "TranslatedMessage::substitute Output too large");
    // The budget is per rendering: a later call starts afresh.
    EXPECT_EQ(render(message(0, u"ok", std::string(), 0)), u"ok");
}

// Many placeholders repeating one string parameter: the output grows with
// their product, what the message holds with their sum.
std::string repeatedString(size_t placeholders, size_t length, const std::u16string& literal = u"") {
    std::u16string text = literal;
    for (size_t i = 0; i < placeholders; ++i) text += u"%^p^%";
    return message(0, text, stringParam("p", 0, std::u16string(length, u's')), 1);
}

TEST(Substitute, OutputBoundIsAFloorOrAMultipleOfTheMessage) {
    const size_t floor = TranslatedMessage::renderFloor;
    // A small message may produce up to the floor.
    EXPECT_EQ(render(repeatedString(1024, floor / 1024 * 99 / 100)).size(), floor / 1024 * 99 / 100 * 1024);
    EXPECT_EQ(failureOf(repeatedString(1024, floor / 1024 * 101 / 100)),
              "TranslatedMessage::substitute Output too large");
    // A larger one up to renderFactor times what it holds (about literal +
    // 5 x count + length), here beyond the floor; the work is about literal +
    // count x (length + 5).
    const std::u16string literal(300000, u'l');
    const double count = 512, factor = double(TranslatedMessage::renderFactor);
    ASSERT_GT(factor * literal.size(), floor * 1.1);
    auto lengthFor = [&](double ratio) {
        return size_t((factor * ratio - 1) * (literal.size() + 5 * count) / (count - factor * ratio));
    };
    EXPECT_EQ(render(repeatedString(512, lengthFor(0.99), literal)).size(), literal.size() + 512 * lengthFor(0.99));
    EXPECT_EQ(failureOf(repeatedString(512, lengthFor(1.01), literal)), "TranslatedMessage::substitute Output too large");
}

TEST(Substitute, NestingDoesNotMultiplyTheWork) {
    // Each level used to copy the text below it: depth x length.
    const std::u16string leaf(TranslatedMessage::renderFloor / 2, u'x');
    // As deep as the reader allows. Each level's own bytes come before the
    // level below and its sub-message count after it.
    const int depth = TranslatedMessage::maxNesting;
    std::string chain;
    for (int i = 0; i < depth; ++i) chain += raw({5}) + i32(0) + ustr(u"%^p^%") + u32(1) + astr("p");
    chain += message(0, leaf, std::string(), 0);
    for (int i = 0; i < depth; ++i) chain += u32(0);
    EXPECT_EQ(render(chain), leaf);
    const std::u16string text(1000, u'y');
    std::string subs;
    for (int i = 0; i < depth; ++i) subs += raw({5}) + i32(0) + ustr(text) + u32(0) + u32(1);
    subs += plain(0, text);
    EXPECT_EQ(render(subs), std::u16string(size_t(depth + 1) * 1000, u'y'));
}

TEST(Substitute, TranslatedTextsCountAsInput) {
    FakeTranslator translator(0, nullptr);
    const std::u16string longText(TranslatedMessage::renderFloor + 10, u't');
    translator.texts[5] = longText;
    EXPECT_EQ(render(plain(5, u"short"), &translator), longText);
    // Counted once per string, however often it is repeated.
    translator.texts[9] = std::u16string(20000, u'r');
    std::u16string text;
    for (int i = 0; i < 1000; ++i) text += u"%^s^%";
    TranslatedMessage m;
    m.fromBuffer(message(0, text, stringParam("s", 9, u"x"), 1));
    std::u16string out;
    EXPECT_THROW(m.substitute(out, &translator), QVS::Exception);
}

TEST(TranslatedStringTest, FromBufferAndTranslate) {
    const TranslatedString s = TranslatedString::fromBuffer(i32(5) + ustr(u"100%^x^% \u00e9") + "junk");
    EXPECT_EQ(s.id, 5);
    std::u16string out;
    EXPECT_EQ(s.translate(out, nullptr), u"100%^x^% \u00e9");
    FakeTranslator translator(0, nullptr);
    translator.texts[5] = u"five";
    EXPECT_EQ(s.translate(out, &translator), u"five");
    EXPECT_THROW(TranslatedString::fromBuffer(i32(5) + ustr(u"abc").substr(0, 4)), QVS::Throwable);
}

// Without a translator the measurement system is the user's setting, read once
// when the default locale is built: checked in a fresh process.
TEST(SubstituteDeathTest, DefaultLocaleFollowsTheUserMeasurementSetting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto renderImperial = [] {
        QVPlatform::setUserMeasurementOverride(1);
        const std::u16string out = render(message(0, u"%^a:pt;mm^%|%^b:m^%", realParam("a", 72) + realParam("b", 1), 2));
        std::exit(out == u"1 \"|39.37 \"" ? 0 : 1);
    };
    EXPECT_EXIT(renderImperial(), ::testing::ExitedWithCode(0), "");
}
