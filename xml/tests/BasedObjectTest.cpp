/*
 * Tests the generic element object that parsing makes for elements with no registered class, and
 * that the tests also build by hand. Text and binary parses and writes are checked against exact
 * output, followed by attribute intake (namespace declarations, repeated names, typed binary
 * values, bad and truncated records), the equality rules, cloning that drops chosen classes,
 * clearing, class identity and the stability of the element's text. Parse, Element, SetAttr and
 * AddChild come from the test support code. RecordingObserver is set on the class registry
 * singleton for the span of one parse only.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/tests/ValueTestSupport.h"
#include "xml/tests/XMLTestSupport.h"

using namespace xmltest;

namespace {

// Each text write in these tests starts with this declaration and a CRLF.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string Xml(const QV_XMLBasedObject& root)
{
    // Format 0 is the XML text form; the tests pass 1 for the binary form.
    return XMLWriteToString(root, 0);
}

// Collects each unhandled attribute as "X:" for a text parse or "B:" for a binary one, then its
// local name and a space; the other callbacks do nothing.
class RecordingObserver : public QV_XMLParseObserver {
public:
    void unknownElement(bool, const QV_XMLQName&) override {}
    void unhandledAttribute(bool binary, const QV_XMLQName&, const QV_XMLQName& name) override
    {
        seen += (binary ? "B:" : "X:") + AtomText(name.localName) + " ";
    }
    void elementCreated(bool, const QV_XMLQName&) override {}
    std::string seen;
};

}  // namespace

TEST(BasedObjectTest, UnknownElementKeepsAttributesChildrenAndTrailingText)
{
    std::unique_ptr<QV_XMLBasedObject> root = Parse("<a x=\"1\"><b/>tail</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(Local(*root), "a");
    // An unknown element gets the generic class ID, not one of its own.
    EXPECT_EQ(root->xboGetClassID(), QV_XMLBasedObject_DOM::staticClassID());
    EXPECT_EQ(AttrValue(*root, Name("x")), "1");
    ASSERT_EQ(root->xboGetChildCount(), 1u);
    EXPECT_EQ(Local(*root->xboGetChild(0)), "b");
    EXPECT_EQ(root->xboGetChild(0)->getParent(), root.get());
    EXPECT_EQ(Text(*root), "tail");
    // The text follows the children and no line break follows the text.
    EXPECT_EQ(Xml(*root), kDecl + "<a x=\"1\">\r\n\t<b/>\r\ntail</a>\r\n");

    // Binary: the text record stands after the children, before the end.
    std::string bin = XMLWriteToString(*root, 1);
    // The stream after the shared header must match these bytes exactly; parsing it back must then
    // give an equal tree.
    EXPECT_EQ(valuetest::Hex(bin.substr(valuetest::kHeaderLength)),
              "01 12 32 01 61 03 12 32 01 78 33 02 01 31 01 12 32 01 62 02 05 33 05 04 74 61 69 6C 02");
    std::unique_ptr<QV_XMLBasedObject> again = Parse(bin);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->xboIsEqual(*root));
}

TEST(BasedObjectTest, TextOnlyElementIsNeverWrittenEmpty)
{
    auto e = Element(Name("t"));
    e->getText() = u"a\tb";
    // A tab in text is written as a character reference, and text alone still opens and closes the
    // element.
    EXPECT_EQ(Xml(*e), kDecl + "<t>\r\na&#x9;b</t>\r\n");
    auto empty = Element(Name("t"));
    EXPECT_EQ(Xml(*empty), kDecl + "<t/>\r\n");
}

TEST(BasedObjectTest, AttributeIntake)
{
    RecordingObserver observer;
    // The observer is a local of this test, so it is cleared straight after the parse.
    QV_XMLClassRegistry::instance().setObserver(&observer);
    std::unique_ptr<QV_XMLBasedObject> root =
        Parse("<a xmlns=\"urn:bot\" xmlns:q=\"urn:botq\" xmlnsx=\"k\" x=\"1\" x2=\"2\" q:y=\"3\"/>");
    QV_XMLClassRegistry::instance().setObserver(nullptr);
    ASSERT_TRUE(root);
    std::vector<QV_XMLQName> names;
    root->xboGetAttributeNames(names);
    std::set<std::string> shown;
    for (const QV_XMLQName& n : names)
        shown.insert(QNameToString(n));
    // Only xmlns and xmlns:prefix declare; xmlnsx is an attribute like any other.
    EXPECT_EQ(shown, (std::set<std::string>{"xmlnsx", "x", "x2", "q:y"}));
    const QV_XMLNameSpace* own = root->getNameSpace();
    ASSERT_NE(own, nullptr);
    // The unprefixed attribute x is found under the element's own default namespace.
    EXPECT_EQ(AttrValue(*root, Name("x", own)), "1");
    // Only the length is compared, so the order of reports is left open; all four kept attributes
    // arrive as text-form reports.
    EXPECT_EQ(observer.seen.size(), std::string("X:xmlnsx X:x X:x2 X:y ").size());

    // A repeated name replaces the earlier value.
    auto e = Element(Name("e"));
    SetAttr(*e, Name("k"), "first");
    SetAttr(*e, Name("k"), "second");
    EXPECT_EQ(e->getExtraAttributeCount(), 1u);
    EXPECT_EQ(AttrValue(*e, Name("k")), "second");

    // Binary records: an attribute value of any type is kept as its text.
    std::string bin = kPlainHeader + Bytes({0x01, 0x12, 0x32, 0x01, 'e', 0x03, 0x12, 0x32, 0x01, 'n', 0x23, 0x2A,
                                            0x03, 0x12, 0x32, 0x01, 'b', 0x21, 0x01, 0x02});
    std::unique_ptr<QV_XMLBasedObject> fromBin = Parse(bin);
    ASSERT_TRUE(fromBin);
    EXPECT_EQ(AttrValue(*fromBin, Name("n")), "42");
    EXPECT_EQ(AttrValue(*fromBin, Name("b")), "true");

    // A binary attribute name that could not stand in XML text spoils the record.
    std::string badName = kPlainHeader + Bytes({0x01, 0x12, 0x32, 0x01, 'e', 0x03, 0x12, 0x32, 0x02, 'x', '>',
                                                0x23, 0x2A, 0x02});
    // A name that cannot appear in XML text makes Parse return null, not throw.
    EXPECT_FALSE(Parse(badName));

    // Data that ends inside an element's attributes is a truncated stream.
    EXPECT_THROW(Parse(kPlainHeader + Bytes({0x01, 0x12, 0x32, 0x01, 'e'})), QVS::Exception);
    EXPECT_THROW(Parse(kPlainHeader + Bytes({0x01, 0x12, 0x32, 0x01, 'e', 0x03, 0x12, 0x32, 0x01, 'n'})),
                 QVS::Exception);
}

TEST(BasedObjectTest, EqualityAsDefined)
{
    auto a = Element(Name("one"));
    auto b = Element(Name("two"));
    a->getText() = u"t";
    b->getText() = u"t";
    AddChild(*a, Name("c"));
    AddChild(*b, Name("d"));
    // The children are named c and d, so neither element names nor child names count; the text and
    // child count match.
    EXPECT_TRUE(a->xboIsEqual(*b));  // element names take no part

    SetAttr(*a, Name("k"), "1");
    EXPECT_FALSE(a->xboIsEqual(*b));
    SetAttr(*b, Name("k"), "1");
    EXPECT_TRUE(a->xboIsEqual(*b));
    SetAttr(*b, Name("k"), "2");
    EXPECT_FALSE(a->xboIsEqual(*b));
    // The first flag clears attributes, the second children; here the table stays but is emptied.
    b->xboClear(true, false);
    SetAttr(*b, Name("other"), "1");
    EXPECT_FALSE(a->xboIsEqual(*b));

    // An empty table is not the same as no table.
    auto withTable = Element(Name("e"));
    auto without = Element(Name("e"));
    SetAttr(*withTable, Name("k"), "1");
    withTable->xboClear(true, false);
    EXPECT_TRUE(withTable->hasExtraAttributeTable());
    EXPECT_EQ(withTable->xboGetAttribute(Name("k")), nullptr);
    // The table made and then emptied still makes the two unequal.
    EXPECT_FALSE(withTable->xboIsEqual(*without));
    EXPECT_EQ(without->xboGetAttribute(Name("k")), nullptr);

    auto longer = Element(Name("e"));
    AddChild(*longer, Name("c"));
    EXPECT_FALSE(longer->xboIsEqual(*without));
    auto texted = Element(Name("e"));
    texted->getText() = u"x";
    EXPECT_FALSE(texted->xboIsEqual(*without));
}

TEST(BasedObjectTest, CloneExcludingDropsClassesAtEveryDepth)
{
    QV_XMLQName skipped = Name("skip");
    // Skipped reports the class ID "skip" whatever its element name, so both s1 and s2 match the
    // excluded class.
    struct Skipped : QV_XMLBasedObject_DOM {
        explicit Skipped(const QV_XMLQName& id) : QV_XMLBasedObject_DOM(id) {}
        QV_XMLQName xboGetClassID() const override { return Name("skip"); }
        QV_XMLBasedObject* xboClone() const override { return new Skipped(getClassID()); }
    };
    auto root = Element(Name("r"));
    SetAttr(*root, Name("k"), "v");
    QV_XMLBasedObject_DOM* first = AddChild(*root, Name("a"));
    root->xboAddChild(new Skipped(Name("s1")));
    AddChild(*root, Name("b"));
    first->xboAddChild(new Skipped(Name("s2")));
    AddChild(*first, Name("c"));

    std::unique_ptr<QV_XMLBasedObject> full(root->xboClone());
    EXPECT_TRUE(QV_XMLTreeInvariantsHold(*full));
    EXPECT_TRUE(full->xboIsEqual(*root));
    EXPECT_EQ(full->xboGetChildCount(), 3u);

    // s1 under the root and s2 under a are both dropped; the rest keeps order, attributes and
    // correct parent links, and the copy's root has no parent.
    std::unique_ptr<QV_XMLBasedObject> copy(root->xboCloneExcluding({skipped}));
    EXPECT_TRUE(QV_XMLTreeInvariantsHold(*copy));
    ASSERT_EQ(copy->xboGetChildCount(), 2u);
    EXPECT_EQ(Local(*copy->xboGetChild(0)), "a");
    EXPECT_EQ(Local(*copy->xboGetChild(1)), "b");
    const QV_XMLBasedObject* a = copy->xboGetChild(0);
    ASSERT_EQ(a->xboGetChildCount(), 1u);
    EXPECT_EQ(Local(*a->xboGetChild(0)), "c");
    EXPECT_EQ(a->getParent(), copy.get());
    EXPECT_EQ(a->xboGetChild(0)->getParent(), a);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(AttrValue(*copy, Name("k")), "v");
}

TEST(BasedObjectTest, ClearAndIdentity)
{
    auto e = Element(Name("e"));
    SetAttr(*e, Name("k"), "v");
    QV_XMLBasedObject_DOM* child = AddChild(*e, Name("c"));
    // A child of an element with no namespace reports no parent namespace.
    EXPECT_EQ(child->xboGetParentNameSpace(), nullptr);
    // Clearing children only leaves the one attribute.
    e->xboClear(false, true);
    EXPECT_EQ(e->xboGetChildCount(), 0u);
    EXPECT_EQ(e->getExtraAttributeCount(), 1u);

    EXPECT_TRUE(e->xboIsA(QV_XMLBasedObject::staticClassID()));
    EXPECT_TRUE(e->xboIsA(QV_XMLBasedObject_DOM::staticClassID()));
    // The element's own name is not one of its class IDs.
    EXPECT_FALSE(e->xboIsA(Name("e")));
    EXPECT_EQ(QNameToString(QV_XMLBasedObject::staticClassID()), "XMLBasedObject");

    QV_XMLAttributeNameIterator it(*e);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.current(), Name("k"));
    EXPECT_FALSE(it.next());
}

// Table, text and children may come in any order, and the text, once made,
// stays where it is: a reference to it outlives later attributes and
// children, clones and clears keep it, and an element that never had text
// reads as empty.
TEST(BasedObjectTest, TextStaysPutWhateverComesAfterIt)
{
    // Every order of every subset of attributes (a), text (t) and children (c): the empty one, 3
    // single steps, 6 pairs and 6 triples.
    const std::string orders[] = {"", "a", "t", "c", "at", "ta", "ac", "ca", "tc", "ct", "atc", "tac", "cat", "cta",
                                  "act", "tca"};
    for (const std::string& order : orders) {
        SCOPED_TRACE(order);
        auto e = Element(Name("e"));
        const XMLPD_WString* text = nullptr;
        for (char step : order) {
            if (step == 'a') {
                SetAttr(*e, Name("k"), "v");
            } else if (step == 'c') {
                for (int i = 0; i < 3; ++i)
                    AddChild(*e, Name("c"));
                // Each batch of children is closed with xboEndElement before the next step.
                e->xboEndElement();
            } else {
                XMLPD_WString& made = e->getText();
                made = u"some text";
                // The address of the text is kept to prove later steps never move it.
                text = &made;
            }
        }
        if (text == nullptr) {
            // The check goes through the const interface, since the non-const getText is what this
            // test uses to make text.
            EXPECT_FALSE(static_cast<const QV_XMLBasedObject&>(*e).getText().IsSet());
        } else {
            EXPECT_EQ(text, &e->getText());
            EXPECT_TRUE(*text == u"some text");
        }
        const bool hasTable = order.find('a') != std::string::npos;
        const bool hasChildren = order.find('c') != std::string::npos;
        EXPECT_EQ(e->hasExtraAttributeTable(), hasTable);
        EXPECT_EQ(e->xboGetChildCount(), hasChildren ? 3u : 0u);

        EXPECT_TRUE(e->CheckInvariants());
        std::unique_ptr<QV_XMLBasedObject> copy(e->xboClone());
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*copy));
        EXPECT_TRUE(copy->xboIsEqual(*e));
        // A binary write and parse must give an equal element for every order.
        std::unique_ptr<QV_XMLBasedObject> again = Parse(XMLWriteToString(*e, 1));
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->xboIsEqual(*e));

        e->xboClear(true, true);
        EXPECT_EQ(e->xboGetChildCount(), 0u);
        // Clearing everything keeps whether a table exists, and the text keeps its address.
        EXPECT_EQ(e->hasExtraAttributeTable(), hasTable);
        if (text != nullptr)
            EXPECT_EQ(text, &e->getText());
        // Children and attributes after a clear still leave the text put.
        SetAttr(*e, Name("k2"), "w");
        AddChild(*e, Name("d"));
        if (text != nullptr)
            EXPECT_TRUE(*text == u"some text");
        EXPECT_EQ(AttrValue(*e, Name("k2")), "w");
        EXPECT_TRUE(e->CheckInvariants());
    }
}
