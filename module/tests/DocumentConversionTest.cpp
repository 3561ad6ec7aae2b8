/*
 * Tests ConvertDocument and the ToBinaryImpl/FromBinaryImpl pair against a registered element
 * class, "faulty", that can throw on demand while it is built or written. Global settings choose
 * what to throw, and a live-object count checks that every element that was built is destroyed
 * again. One test runs text to binary, back to text, and to binary again. The other runs a table
 * of inputs and injected faults and expects a failure with a fixed message and untouched output.
 */
#include <gtest/gtest.h>

#include <new>

#include "module/DocumentConversion.h"
#include "psutil/QVPSKeyMgr.h"
#include "util/Exceptions.h"
#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLClassRegistry.h"

namespace {

// An element class whose behaviour each test picks: it may throw while
// being built or while being written, with any kind of throw object.
enum class Fault { None, Exception, Zero, NoMemory };
// Faulty reads these on every build and write. TearDown resets them so that faults never carry
// over from one test to the next.
Fault buildFault = Fault::None;
Fault writeFault = Fault::None;
int liveObjects = 0;

// Fault::Zero throws a plain int, so the code under test must also catch throw objects that are
// not exceptions.
void raise(Fault fault) {
    switch (fault) {
    case Fault::None: return;
    case Fault::Exception: throw QVS::RuntimeException(u"injected");
    case Fault::Zero: throw 0;
    case Fault::NoMemory: throw std::bad_alloc();
    }
}

class Faulty : public QV_XMLBasedObject_DOM {
public:
    template <class Source>
    Faulty(const QV_XMLQName& id, Source& source) : QV_XMLBasedObject_DOM(id, source) {
        raise(buildFault);
        // The count goes up only after raise returns, so an element whose constructor throws is
        // never counted and Faulty's destructor never runs for it.
        ++liveObjects;
    }
    ~Faulty() override { --liveObjects; }
    // Both write paths raise before the base class writes anything, so one setting hits XML and
    // binary output alike.
    void xboWriteXML(QV_XMLWriter& writer) const override {
        raise(writeFault);
        QV_XMLBasedObject_DOM::xboWriteXML(writer);
    }
    void xboWriteBinary(QV_QuorinWriter& writer) const override {
        raise(writeFault);
        QV_XMLBasedObject_DOM::xboWriteBinary(writer);
    }
};

// The registry calls these factories for each faulty element, one for parsed text and one for
// binary input.
QV_XMLBasedObject* fromXML(const QV_XMLQName& id, QV_XMLAttributeList& attributes) {
    return new Faulty(id, attributes);
}
QV_XMLBasedObject* fromBinary(const QV_XMLQName& id, QV_QuorinParser& parser) { return new Faulty(id, parser); }

class DocumentConversionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registered once for the whole suite, so every test's conversions build Faulty for the
        // faulty tags in kDocument.
        const QV_XMLQName name(nullptr, &*QVPSKeyMgr::Instance().FromString(std::string("faulty")));
        QV_XMLClassRegistry::instance().registerClass(name, fromXML, fromBinary, false);
    }
    void TearDown() override {
        // Faults are cleared before the check below, so a failing expectation cannot leave them
        // set for the next test.
        buildFault = writeFault = Fault::None;
        EXPECT_EQ(liveObjects, 0);  // nothing of the call survives it
    }
};

// One faulty element is nested inside another, so each full conversion builds and writes two of
// them alongside plain elements.
const std::string kDocument = "<root a=\"1\"><faulty b=\"2\"><faulty/></faulty><x>t</x></root>";

}  // namespace

TEST_F(DocumentConversionTest, ConvertsBothWays) {
    std::string binary, text, message;
    ASSERT_TRUE(ToBinaryImpl(kDocument, binary, message)) << message;
    // The binary form must begin with this 13-character signature.
    EXPECT_EQ(binary.compare(0, 13, "VESKQUORINZIP"), 0);
    ASSERT_TRUE(FromBinaryImpl(binary, text, message)) << message;
    EXPECT_EQ(text.compare(0, 5, "<?xml"), 0);
    std::string again;
    ASSERT_TRUE(ToBinaryImpl(text, again, message));
    // Text regenerated from the binary must convert back to the same bytes, so the conversion is
    // stable for this document.
    EXPECT_EQ(again, binary);
}

TEST_F(DocumentConversionTest, FailuresMapToTheirMessages) {
    std::string binary, message;
    ASSERT_TRUE(ToBinaryImpl(kDocument, binary, message));
    struct Case {
        const char* what;
        std::string input;
        Fault build;
        Fault write;
        int flags;
        const char* message;
    };
    const Case cases[] = {
        {"empty input", "", Fault::None, Fault::None, 3, "Parsing error"},
        {"rejected text", "<root>", Fault::None, Fault::None, 0, "Parsing error"},
        {"wrong major version", "VESKQUORIN\x03\x00\x00", Fault::None, Fault::None, 0, "Parsing error"},
        {"factory throws an exception", kDocument, Fault::Exception, Fault::None, 3, "Parsing error"},
        {"factory throws 0", kDocument, Fault::Zero, Fault::None, 0, "Parsing error"},
        {"factory runs out of memory", binary, Fault::NoMemory, Fault::None, 0, "Parsing error"},
        {"binary writer throws", kDocument, Fault::None, Fault::Exception, 3, "Saving error"},
        {"text writer throws 0", binary, Fault::None, Fault::Zero, 0, "Saving error"},
        {"writer runs out of memory", kDocument, Fault::None, Fault::NoMemory, 0, "Saving error"},
    };
    for (const Case& c : cases) {
        buildFault = c.build;
        writeFault = c.write;
        std::string output = "untouched", text;
        // Every case must fail, report only its stage (parsing or saving), and leave the output
        // string exactly as it was before the call.
        EXPECT_FALSE(ConvertDocument(c.input, c.flags, output, text)) << c.what;
        EXPECT_EQ(text, c.message) << c.what;
        EXPECT_EQ(output, "untouched") << c.what;
        // This is checked per case as well as in TearDown, so a leak is tied to the case that
        // caused it.
        EXPECT_EQ(liveObjects, 0) << c.what;
    }
}
