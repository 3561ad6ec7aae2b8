/*
 * Exercises qualified-name handling: splitting a name at its first colon, both directly and
 * through a cache, the shared namespace manager's registration and lookup, per-document prefix
 * tables, classing of the xml and xmlns namespaces, binary name output and interning under
 * threads. Most tests call QVS::initialize() and then reach the one manager through Mgr(). Each
 * test uses its own prefixes and namespace names (qnt, qnk, qndoc, qnb), so their entries in that
 * shared manager do not collide. QV_XMLDocNameSpaceMgr objects are local to a test and resolve
 * prefixes against that shared manager, as the document tests expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSAtom.h"
#include "util/Initialize.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameInterning.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLSplitNameCache.h"
#include "xml/tests/ValueTestSupport.h"
#include "xml/tests/XMLTestSupport.h"

namespace {

// Shorthand for the shared manager; every test that consults it goes through here.
QV_XMLNameSpaceMgr& Mgr()
{
    return QV_XMLNameSpaceMgr::instance();
}

// Builds a namespace name from UTF-16 text; the tests compare these with getURI().IsEqual and by
// the entry pointer the manager returns.
XMLPD_URI Uri(const char16_t* text)
{
    return XMLPD_URI(text);
}

}  // namespace

// Only the first colon splits: "p:a:b" gives prefix "p" and local "a:b", a leading colon leaves
// the prefix empty, no colon puts everything in the local part, and a trailing colon leaves the
// local part empty.
TEST(QualifiedNameTest, SplitsAtTheFirstColon)
{
    struct Case {
        const char* text;
        const char* prefix;
        const char* local;
    } cases[] = {
        {"p:a:b", "p", "a:b"}, {":rest", "", "rest"}, {"plain", "", "plain"}, {"p:", "p", ""},
    };
    for (const Case& c : cases) {
        // The length is passed explicitly, excluding the terminator, so the split never looks past
        // the given characters.
        QV_XMLSplitName n = SplitQName(c.text, static_cast<unsigned>(std::strlen(c.text)));
        EXPECT_EQ(AtomText(n.first), c.prefix);
        EXPECT_EQ(AtomText(n.second), c.local);
        // Widening byte by byte is valid only because every case is ASCII; the wide split must
        // give the very same atoms as the narrow one.
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        QV_XMLSplitName w = SplitQNameW(wide.data(), static_cast<unsigned>(wide.size()));
        EXPECT_EQ(w.first, n.first);
        EXPECT_EQ(w.second, n.second);
    }
}

TEST(QualifiedNameTest, SplitNameCacheAnswersAsTheSplitItself)
{
    QVS::initialize();
    // Enough names to grow the table several times, sharing prefixes and
    // lengths; every one is asked for twice, the second time from a copy.
    std::vector<std::u16string> names = {u"", u":", u"a", u"a:", u":a", u"p:a:b", u"xmlns", u"xmlns:p"};
    // Every third name gets one of 17 prefixes; for example i = 18 gives "p1:name18", while i = 19
    // gives the unprefixed "name19".
    for (int i = 0; i < 3000; ++i) {
        std::string n = (i % 3 == 0 ? "p" + std::to_string(i % 17) + ":" : std::string()) + "name" +
                        std::to_string(i);
        names.emplace_back(n.begin(), n.end());
    }
    QV_XMLSplitNameCache cache;
    // In the second round every name is already cached, so this round checks the answers given on
    // a hit, not only those computed on a miss.
    for (int round = 0; round < 2; ++round) {
        for (const std::u16string& name : names) {
            // A fresh copy gives the cache a different buffer each time, so a hit has to come from
            // comparing characters, not from the pointer.
            std::u16string copy = name;
            QV_XMLSplitName cached = cache.split(copy.data(), copy.size());
            QV_XMLSplitName direct = SplitQNameW(name.data(), static_cast<unsigned>(name.size()));
            EXPECT_EQ(direct, cached);
        }
    }
}

TEST(QualifiedNameTest, ProcessNamesFromText)
{
    QVS::initialize();
    // registerNameSpace returns the manager's entry, which later lookups are compared against by
    // pointer.
    QV_XMLNameSpace* ns = Mgr().registerNameSpace(AtomFromString("qnt"), Uri(u"QualifiedNameTest.xsd"));
    QV_XMLQName a = Mgr().getNameFromText("qnt:Thing");
    EXPECT_EQ(a, Mgr().getNameFromText("qnt:Thing"));
    EXPECT_EQ(a.nameSpace, ns);
    EXPECT_EQ(QNameToString(a), "qnt:Thing");
    EXPECT_NE(a, Mgr().getNameFromText("qnt:Other"));

    // An unprefixed name gets no namespace at all; the manager supplies no default.
    QV_XMLQName plain = Mgr().getNameFromText("Thing");
    EXPECT_EQ(plain.nameSpace, nullptr);
    EXPECT_NE(plain, a);
    EXPECT_EQ(QNameToString(plain), "Thing");

    // An unknown prefix adds exactly one entry, holding the prefix but with no namespace name set
    // yet.
    size_t before = Mgr().size();
    QV_XMLQName unknown = Mgr().getNameFromText("qntNew:X");
    EXPECT_EQ(Mgr().size(), before + 1);
    ASSERT_NE(unknown.nameSpace, nullptr);
    EXPECT_FALSE(unknown.nameSpace->getURI().IsSet());
    EXPECT_EQ(AtomText(unknown.nameSpace->getPrefix()), "qntNew");
    // A later registration of that prefix gives the entry its namespace name.
    EXPECT_EQ(Mgr().registerNameSpace(AtomFromString("qntNew"), Uri(u"New.xsd")), unknown.nameSpace);
    // The test expects this match despite the different letter case of the stored and compared
    // names.
    EXPECT_TRUE(unknown.nameSpace->getURI().IsEqual(Uri(u"new.XSD")));
}

TEST(QualifiedNameTest, RegisteredPrefixAndNameKeepTheirEntry)
{
    QVS::initialize();
    QV_XMLNameSpace* ns = Mgr().registerNameSpace(AtomFromString("qnk"), Uri(u"Kept.xsd"));
    // Registering a known prefix again returns the existing entry and leaves its first namespace
    // name in place.
    EXPECT_EQ(Mgr().registerNameSpace(AtomFromString("qnk"), Uri(u"Other.xsd")), ns);
    EXPECT_TRUE(ns->getURI().IsEqual(Uri(u"Kept.xsd")));
    // The test expects a file URL differing in case to find the entry, while the refused second
    // name finds none.
    EXPECT_EQ(Mgr().findByURI(Uri(u"file:///KEPT.xsd")), ns);
    EXPECT_EQ(Mgr().findByURI(Uri(u"Other.xsd")), nullptr);

    // A document binding the registered prefix anywhere gets the schema's
    // entry; another prefix bound to the schema's name gets it too.
    QV_XMLDocNameSpaceMgr doc;
    // Binding the registered prefix to another name in a document still resolves to the registered
    // entry.
    EXPECT_EQ(doc.addNameSpace(AtomFromString("qnk"), Uri(u"Elsewhere.xsd")), ns);
    EXPECT_EQ(doc.addNameSpace(AtomFromString("qnkAlias"), Uri(u"kept.xsd")), ns);
    EXPECT_EQ(doc.getName(AtomFromString("qnkAlias"), AtomFromString("E"), nullptr).nameSpace, ns);
}

// A prefix first learned from a document denotes, in each document, the
// namespace that document bound it to.
TEST(QualifiedNameTest, DocumentPrefixesBindPerNamespaceName)
{
    QVS::initialize();
    const QVPSAtom* p = AtomFromString("qndoc");
    const QVPSAtom* local = AtomFromString("E");
    // Kept past the first document's scope so later documents can compare their entries against it
    // by pointer.
    const QV_XMLNameSpace* first;
    {
        QV_XMLDocNameSpaceMgr doc;
        first = doc.addNameSpace(p, Uri(u"urn-a"));
        EXPECT_EQ(doc.getName(p, local, nullptr).nameSpace, first);
    }
    {
        QV_XMLDocNameSpaceMgr doc;
        const QV_XMLNameSpace* second = doc.addNameSpace(p, Uri(u"urn-b"));
        EXPECT_NE(second, first);
        EXPECT_TRUE(second->getURI().IsEqual(Uri(u"urn-b")));
        EXPECT_EQ(doc.getName(p, local, nullptr).nameSpace, second);
    }
    {
        QV_XMLDocNameSpaceMgr doc;
        // A case-differing spelling of the first name finds that same entry again.
        EXPECT_EQ(doc.addNameSpace(p, Uri(u"URN-A")), first);
        // A later declaration in the same document replaces the binding.
        const QV_XMLNameSpace* b = doc.addNameSpace(p, Uri(u"urn-b"));
        EXPECT_EQ(doc.getName(p, local, nullptr).nameSpace, b);
    }
}

// The namespaces of "xml" and "xmlns" are told by the key the manager finds
// entries by, so an entry is classed alike whichever spelling made it.
TEST(QualifiedNameTest, ReservedNamespacesAreToldByTheirKey)
{
    QVS::initialize();
    // The leading tab, trailing space, upper-case letters, ":0" port and "./" segment are all
    // expected to reduce to the same key as QV_XMLNameSpaceNameOfXMLNS.
    const QV_XMLNameSpace* xmlns = Mgr().addNameSpace(Uri(u"\tHTTP://WWW.W3.org:0/2000/./xmlns/ "));
    EXPECT_TRUE(xmlns->isReserved());
    EXPECT_FALSE(xmlns->isXML());
    EXPECT_EQ(Mgr().addNameSpace(Uri(QV_XMLNameSpaceNameOfXMLNS)), xmlns);

    struct Case {
        const char16_t* name;
        QV_XMLReservedName expected;
    } cases[] = {
        {u"url:http://www.w3.org/XML/1998/namespace", QV_XMLReservedName::XML},
        {u" HTTP://www.w3.org/xml/1998/a/../NAMESPACE#", QV_XMLReservedName::XML},
        {u"http://www.w3.org/2000/xmlns/", QV_XMLReservedName::XMLNS},
        // Other namespaces: "URL:" is no marker, and the path, scheme or a
        // written port differ.
        {u"URL:http://www.w3.org/2000/xmlns/", QV_XMLReservedName::None},
        {u"http://www.w3.org/2000/xmlns", QV_XMLReservedName::None},
        {u"https://www.w3.org/2000/xmlns/", QV_XMLReservedName::None},
        {u"http://www.w3.org:80/2000/xmlns/", QV_XMLReservedName::None},
        {u"", QV_XMLReservedName::None},
    };
    for (const Case& c : cases) {
        const std::u16string name(c.name);
        // The name is narrowed byte by byte only to label a failing case.
        EXPECT_EQ(QV_XMLReservedNameOf(Uri(c.name)), c.expected) << std::string(name.begin(), name.end());
    }
    // A default-constructed, unset name is classed as no reserved namespace.
    EXPECT_EQ(QV_XMLReservedNameOf(XMLPD_URI()), QV_XMLReservedName::None);

    // No attribute name in the namespace of "xmlns" can be written.
    const QVPSAtom* x = AtomFromString("x");
    EXPECT_FALSE(QV_XMLIsWritableAttributeName(QV_XMLQName(xmlns, x), nullptr));
    // The name stays unwritable whether there is no current namespace or the current one is xmlns
    // itself.
    EXPECT_FALSE(QV_XMLIsWritableAttributeName(QV_XMLQName(xmlns, x), xmlns));
}

TEST(QualifiedNameTest, DocumentTableLookups)
{
    xmltest::CapturingTracer& tracer = xmltest::systemTracer();
    // These flags make the tracer record the unknown-name message checked below; they are reset to
    // 0 at the end so later tests trace nothing.
    tracer.flags = 0x02;
    tracer.clear();
    QV_XMLDocNameSpaceMgr doc;
    const QV_XMLNameSpace* inherited = doc.addDefaultNameSpace(Uri(u"urn-default-qn"));
    // Re-adding the default under a case-differing name returns the same entry, whose prefix is
    // empty.
    EXPECT_EQ(doc.addDefaultNameSpace(Uri(u"URN-DEFAULT-QN")), inherited);
    EXPECT_EQ(AtomText(inherited->getPrefix()), "");

    // Takes UTF-16 text, its length and the namespace for unprefixed names; the unprefixed case
    // takes that namespace.
    QV_XMLQName unprefixed = doc.getNameFromText(u"Item", 4, inherited);
    EXPECT_EQ(unprefixed.nameSpace, inherited);
    // An unbound prefix yields no namespace but keeps the local name, and traces the message
    // checked next.
    QV_XMLQName unbound = doc.getNameFromText(u"nope:Item", 9, inherited);
    EXPECT_EQ(unbound.nameSpace, nullptr);
    EXPECT_EQ(AtomText(unbound.localName), "Item");
    // tracedFrom gives the source tag the tracer stored with the message.
    EXPECT_EQ("QV_XMLNameSpaceMgr:281", xmltest::tracedFrom("QV_XMLDocNameSpaceMgr::getName() UNKNOWN NAME"));
    tracer.flags = 0;
}

TEST(QualifiedNameTest, BinaryNamesRelativeToTheCurrentNamespace)
{
    QVS::initialize();
    QV_XMLNameSpace* ns = Mgr().registerNameSpace(AtomFromString("qnb"), Uri(u"Bin.xsd"));
    QV_XMLQName name(ns, AtomFromString("n"));
    QVPS_StringOutputStream stream(64, 64);
    {
        QV_QuorinWriter writer(stream, 1);
        // The same name is written three ways into one stream so a single comparison covers each
        // choice of prefix.
        WriteQNameBin(name, writer, ns);       // current: empty prefix
        WriteQNameBin(name, writer, nullptr);  // other: the prefix
        WriteQNameBin(QV_XMLQName(nullptr, AtomFromString("n")), writer, ns);
        // finish() is called inside the scope, before the writer is destroyed and before the
        // stream's text is read.
        writer.finish();
    }
    // The stream header is skipped; only the records are compared, as spaced hex.
    EXPECT_EQ(valuetest::Hex(stream.Str().substr(valuetest::kHeaderLength)),
              "12 32 01 6E 32 03 71 6E 62 07 12 07");
}

// Threads that intern overlapping sets of names, enough to grow the table
// several times while others read it, all get one copy per name.
TEST(QualifiedNameTest, InterningGivesOneCopyPerNameAcrossThreads)
{
    const QV_XMLNameSpace* ns = xmltest::NameSpace("it", "http://example.com/interning");
    const int names = 3000;
    std::vector<QV_XMLQName> wanted;
    for (int i = 0; i < names; ++i)
        wanted.push_back(xmltest::Name(("interned" + std::to_string(i)).c_str(), i % 2 == 0 ? ns : nullptr));
    // Each thread writes only its own row, so the results need no locking.
    std::vector<std::vector<const QV_XMLQName*>> got(4, std::vector<const QV_XMLQName*>(names));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < names; ++k) {
                // Even threads walk the names forward and odd threads backward, so each name is
                // first interned while other threads are both adding and reading.
                const int i = t % 2 == 0 ? k : names - 1 - k;
                got[t][i] = &QV_XMLInternQName(wanted[i]);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < names; ++i) {
        // The shared copy must equal the requested name, and every thread must hold the same
        // address for it.
        ASSERT_TRUE(*got[0][i] == wanted[i]) << i;
        for (int t = 1; t < 4; ++t)
            ASSERT_EQ(got[0][i], got[t][i]) << i;
    }
    // Interning again after all threads finish still returns the first copy.
    EXPECT_EQ(got[0][7], &QV_XMLInternQName(wanted[7]));
}
