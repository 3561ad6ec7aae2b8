// A binary stream may carry two attribute records of one element under the
// same written name: the second sets the attribute again, as an assignment
// would, in the extra-attribute table and in a typed member alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "psio/QVPS_StringInputStream.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLGeneratedObject.h"
#include "xml/inc/QV_XMLPrimitiveDatatypes.h"
#include "xml/tests/ValueTestSupport.h"
#include "xml/tests/XMLTestSupport.h"

using namespace xmltest;

namespace {

// First-use atom (the empty one as its bare tag) and Unicode string of ASCII text.
std::string A(const std::string& s)
{
    return s.empty() ? Bytes({0x12}) : Bytes({0x32, static_cast<int>(s.size())}) + s;
}

std::string S(const std::string& s)
{
    return s.empty() ? Bytes({0x13}) : Bytes({0x33, static_cast<int>(s.size() + 1), static_cast<int>(s.size())}) + s;
}

std::string Int(int v)
{
    return Bytes({0x23, v});
}

std::string Reals(const std::vector<double>& values)
{
    XMLPD_RealList list;
    list.GetValue() = values;
    return valuetest::BinOf(list);
}

std::string Record(const std::string& prefix, const std::string& local, const std::string& value)
{
    return "\x03" + A(prefix) + A(local) + value;
}

// A class made by the generated-class tables, with a member of each kind
// whose repetition the tests look at.
QV_XMLQName qnInteger, qnFirstSet, qnString, qnToken, qnURI, qnList;

class Probe : public QV_XMLGeneratedObject<Probe, QV_XMLBasedObject_DOM> {
public:
    static QV_XMLQName classID;
    static const QV_XMLGeneratedClassInfo& classInfo();

    explicit Probe(QV_QuorinParser& parser) : QV_XMLGeneratedObject(classID) { xboHandleAttributes(parser); }
    Probe(const Probe& source) : QV_XMLGeneratedObject(source) { QV_XMLGeneratedCopy(classInfo(), *this, source, nullptr); }
    Probe(const Probe& source, const QV_XMLQNameSet& excluded) : QV_XMLGeneratedObject(source, excluded)
    {
        QV_XMLGeneratedCopy(classInfo(), *this, source, &excluded);
    }

    XMLPD_Integer m_Integer;
    std::unique_ptr<XMLPD_Integer> m_FirstSet;
    XMLPD_WString m_String;
    XMLPD_NMTOKEN m_Token;
    XMLPD_URI m_URI;
    XMLPD_RealList m_List;
};

QV_XMLQName Probe::classID;

const QV_XMLGeneratedAttribute probeAttributes[] = {
    QV_XMLGeneratedInline<&Probe::m_Integer>(&qnInteger, false),
    QV_XMLGeneratedFirstSet<&Probe::m_FirstSet>(&qnFirstSet, false),
    QV_XMLGeneratedInline<&Probe::m_String>(&qnString, false),
    QV_XMLGeneratedInline<&Probe::m_Token>(&qnToken, false),
    QV_XMLGeneratedInline<&Probe::m_URI>(&qnURI, false),
    QV_XMLGeneratedInline<&Probe::m_List>(&qnList, false),
};
const QV_XMLGeneratedClassInfo probeInfo = {&Probe::classID, nullptr, probeAttributes, 6, nullptr, 0};

const QV_XMLGeneratedClassInfo& Probe::classInfo()
{
    return probeInfo;
}

// The probe read from attribute records (its start record already read).
std::unique_ptr<Probe> ReadProbe(const std::string& records)
{
    QVS::initialize();
    Probe::classID = Name("RepeatProbe");
    qnInteger = Name("integer");
    qnFirstSet = Name("firstSet");
    qnString = Name("string");
    qnToken = Name("token");
    qnURI = Name("uri");
    qnList = Name("list");
    const std::string bytes = records + "\x02";
    QVPS_StringInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    QV_XMLDocNameSpaceMgr prefixes;
    QV_QuorinParser parser(stream, prefixes);
    try {
        return std::make_unique<Probe>(parser);
    } catch (const QV_QuorinParser::BadRecord&) {
        return nullptr;
    }
}

}  // namespace

TEST(RepeatedAttribute, AGeneratedMemberTakesTheSecondRecordAsItTookTheFirst)
{
    struct Case {
        const char* what;
        const char* local;
        std::string first, second;
        std::string written;   // the member's text form afterwards
        bool set;
    } cases[] = {
        {"integer twice", "integer", Int(1), Int(2), "2", true},
        {"a value created on first set is set again", "firstSet", Int(1), Int(2), "2", true},
        {"text after an integer is read as text", "integer", Int(1), S("7"), "7", true},
        {"an empty string empties a string", "string", S("a"), S(""), "", false},
        {"an empty string empties a token", "token", S("a"), S(""), "", false},
        // The empty text is a file URI like any other text without a scheme.
        {"an empty string replaces a URI", "uri", S("http://e.org/w"), S(""), "file:///", true},
        {"list: text is appended to text", "list", S("1 2"), S("3"), "1 2 3", true},
        {"list: text is appended to a double list", "list", Reals({1, 2}), S("3"), "1 2 3", true},
        {"list: a double list replaces text", "list", S("1 2"), Reals({5}), "5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Probe> probe = ReadProbe(Record("", c.local, c.first) + Record("", c.local, c.second));
        const XMLPD_Base* value = probe ? probe->xboGetAttribute(Name(c.local)) : nullptr;
        if (value == nullptr) {
            ADD_FAILURE() << (probe ? "no value" : "refused");
            continue;
        }
        EXPECT_EQ(valuetest::TextOf(*value), c.written);
        EXPECT_EQ(value->IsSet(), c.set);
    }
}

const std::string kPair = "\xED\xA0\x80\xED\xB0\x80";   // U+10000 as this module's writers spell it
const std::string kFour = "\xF0\x90\x80\x80";           // and in standard UTF-8

TEST(RepeatedAttribute, AnExtraAttributeKeepsTheSecondValue)
{
    const std::string declare = "\x04" + A("xmlns") + A("rpt") + S("urn:repeat");
    const QV_XMLNameSpace* ns = NameSpace("rpt", "urn:repeat");
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += Record("", "a" + std::to_string(i), S(std::to_string(i)));
    struct Case {
        const char* what;
        std::string body;
        QV_XMLQName name;
        std::string value;
        unsigned count;
    } cases[] = {
        {"text, then an integer", "\x01" + A("") + A("r") + Record("", "a", S("1")) + Record("", "a", Int(2)) + "\x02",
         Name("a"), "2", 1},
        {"a prefixed name", declare + "\x01" + A("") + A("r") + Record("rpt", "a", S("1")) + Record("rpt", "b", S("2")) +
                                Record("rpt", "a", S("3")) + "\x02",
         Name("a", ns), "3", 2},
        // Past the names compared in place, and past the values that wait
        // before the table is made.
        {"among many", "\x01" + A("") + A("r") + many + Record("", "a7", S("x")) + "\x02", Name("a7"), "x", 40},
        // One name, however a writer spelled its character past U+FFFF: as
        // two surrogates of three bytes, or in four bytes of standard UTF-8.
        {"a name in two spellings", "\x01" + A("") + A("r") + Record("", "a" + kPair, S("1")) +
                                        Record("", "a" + kFour, S("2")) + "\x02",
         Name(("a" + kPair).c_str()), "2", 1},
        {"a name in two spellings among many", "\x01" + A("") + A("r") + many + Record("", "a" + kFour, S("1")) +
                                                   Record("", "a" + kPair, S("2")) + "\x02",
         Name(("a" + kPair).c_str()), "2", 41},
        // The prefix declared twice, in both spellings: the later binding
        // holds, and both records are written under the one name.
        {"a prefix in two spellings", "\x04" + A("xmlns") + A("p" + kPair) + S("urn:repeat-1") + "\x04" +
                                          A("xmlns") + A("p" + kFour) + S("urn:repeat") + "\x01" + A("") + A("r") +
                                          Record("p" + kFour, "x", S("1")) + Record("p" + kPair, "x", S("2")) + "\x02",
         Name("x", ns), "2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QV_XMLBasedObject> tree = Parse(kPlainHeader + c.body);
        if (!tree) {
            ADD_FAILURE() << "refused";
            continue;
        }
        EXPECT_EQ(AttrValue(*tree, c.name), c.value);
        std::vector<QV_XMLQName> names;
        tree->xboGetAttributeNames(names);
        EXPECT_EQ(names.size(), c.count);
    }
}
