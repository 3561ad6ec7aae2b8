// Every operation that builds or changes a tree, run once for each allocation
// it makes with that allocation refused (see FailingAllocator.h): it must
// finish with its whole result or fail (std::bad_alloc; a reader may refuse
// the document instead), leak nothing, and leave what it worked on as it was,
// or changed up to the last whole step before the failure. Under the
// sanitizers, reading a value's bytes past their block is a failure too.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "module/DocumentConversion.h"
#include "psutil/QVPSAtom.h"
#include "schemas/tasks/qvac.h"
#include "threads/KernelHandle.h"
#include "tests/allocation/FailingAllocator.h"
#include "util/Initialize.h"
#include "xml/inc/QV_XMLAttributeTable.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLSplitNameCache.h"
#include "xml/inc/QV_XMLTreeInvariants.h"
#include "xml/inc/XMLPD_URI.h"
#include "xml/inc/XMLPD_WString.h"

namespace {

typedef std::unique_ptr<QV_XMLBasedObject> Tree;

enum class Outcome { Completed, NoMemory, OtherThrow };

void PrintTo(Outcome outcome, std::ostream* out)
{
    *out << (outcome == Outcome::Completed  ? "completed"
             : outcome == Outcome::NoMemory ? "std::bad_alloc"
                                            : "another throw");
}

// One operation: Prepare builds its subject outside the count, Run is
// counted, Check judges what Run left (with further calls, uncounted) and
// Release frees everything Prepare and Run made.
class Operation {
public:
    virtual ~Operation() = default;
    virtual void Prepare() {}
    virtual void Run() = 0;
    // refused: an allocation was refused in Run (on the worker numbered
    // refusedOnWorker, or on the calling thread when that is 0).
    virtual void Check(bool refused, Outcome outcome) = 0;
    virtual void Release() {}

    int refusedOnWorker = 0;
};

// worker: whose allocation to refuse (see allocfail::Refusal). workers:
// how many workers allocated.
Outcome RunCounted(Operation& op, uint64_t refuse, int worker, bool& refused, int* workers = nullptr)
{
    allocfail::Refusal refusal(refuse, worker);
    Outcome outcome = Outcome::Completed;
    try {
        op.Run();
    } catch (const std::bad_alloc&) {
        outcome = Outcome::NoMemory;
    } catch (...) {
        outcome = Outcome::OtherThrow;
    }
    refused = refusal.Refused();
    op.refusedOnWorker = refused ? worker : 0;
    if (workers != nullptr)
        *workers = refusal.Workers();
    return outcome;
}

// Runs op with its first, second, ... allocation on one thread (the calling
// thread, or a worker the operation starts) refused until a run needs no
// more than it was allowed. The first run refuses nothing: what lives on
// after it (names, atoms, the parser's start-up, the pool's kept block)
// does not count as leaked later. A run that leaves more allocated than it
// found runs again: what a refused path makes once for the process (a name
// interned on first use) is not made twice, a leak is. Returns how many
// workers the first run started.
int Sweep(Operation& op, int worker = 0)
{
    bool refused = false;
    int workers = 0;
    op.Prepare();
    op.Check(false, RunCounted(op, 0, worker, refused, &workers));
    op.Release();
    for (uint64_t n = 1; !::testing::Test::HasFailure(); ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) +
                     (worker == 0 ? std::string() : " of worker " + std::to_string(worker)) + " refused");
        int64_t leaked = 0;
        for (int attempt = 0; attempt < 2 && (attempt == 0 || leaked != 0); ++attempt) {
            const int64_t live = allocfail::Live();
            op.Prepare();
            const Outcome outcome = RunCounted(op, n, worker, refused);
            if (!refused) {
                EXPECT_EQ(outcome, Outcome::Completed);
            }
            op.Check(refused, outcome);
            op.Release();
            leaked = allocfail::Live() - live;
        }
        EXPECT_EQ(leaked, 0) << "allocations leaked";
        if (!refused)
            break;
    }
    return workers;
}

// For an operation that hands part of its work to worker threads: its
// allocations refused one by one on the calling thread, then on each
// worker, once it is seen to start as many as it should (a sweep of workers
// that never ran would prove nothing).
void SweepWithWorkers(Operation& op, int workers)
{
    ASSERT_EQ(Sweep(op), workers) << "workers started";
    for (int worker = 1; worker <= workers; ++worker)
        Sweep(op, worker);
}

std::u16string U(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A schema root with typed and unknown children; an unknown element with
// more extra attributes than a small table holds (names that differ only in
// their namespace among them) and one with more children than the pool's
// size classes hold, the child that outgrows them with a text longer than
// they hold (what lies beyond them is seen in every build). Small enough
// for every reader and writer to stay on the calling thread.
std::string Document()
{
    std::string attributes;
    for (int i = 0; i < 20; ++i)
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    for (int i = 0; i < 16; ++i)
        attributes += " x:a" + std::to_string(i) + "=\"value " + std::to_string(i) + " &#x4e2d;\"";
    attributes += " long=\"" + Repeat("0123456789", 60) + "\"";
    std::string items;
    for (int i = 0; i < 34; ++i)
        items += "<i n=\"" + std::to_string(i) + "\">" + Repeat("text ", i == 32 ? 110 : 2) + "</i>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Action xmlns=\"actions.xsd\" xmlns:x=\"urn:x\" ActionType=\"FlowControl\" "
           "DisplayName=\"Freigabe &#x00e9;\" Origin=\"extra\">\n"
           "  <Host HostType=\"RunList\"/>\n"
           "  <Stray" + attributes + ">stray <![CDATA[text]]></Stray>\n"
           "  <x:List>" + items + "</x:List>\n"
           "  <Host HostType=\"Flat\"/>\n"
           "  held text\n"
           "</Action>\n";
}

// The document with text no compressor shrinks much (letters drawn from a
// fixed generator): its text is past the size from which a worker parses
// it, its deflated binary past the size from which a worker inflates it,
// and the binary it makes past the size from which a worker deflates it,
// while it makes hardly more objects to sweep over than the document.
std::string LargeDocument()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string noise;
    uint32_t state = 1;
    for (int i = 0; i < 100 * 1024; ++i) {
        state = state * 1103515245u + 12345u;
        noise += letters[(state >> 16) & 63];
    }
    std::string text = Document();
    text.insert(text.rfind("</Action>"), "  <Noise>" + noise + "</Noise>\n");
    return text;
}

Tree Parse(const std::string& bytes, uint64_t parseAheadFrom = QV_XMLParseAheadFrom)
{
    return Tree(XMLParseFromBuffer(bytes.data(), static_cast<int>(bytes.size()), QV_XMLBasedObject::staticClassID(),
                                   parseAheadFrom));
}

// The document in the three forms the readers take.
struct Forms {
    std::string text, plain, deflated;
};

Forms MakeForms(std::string text)
{
    QVS::initialize();
    Forms f;
    f.text = std::move(text);
    Tree tree = Parse(f.text);
    f.plain = XMLWriteToString(*tree, QV_XMLWriteBinary);
    f.deflated = XMLWriteToString(*tree, QV_XMLWriteBinary | QV_XMLWriteCompressed);
    return f;
}

const Forms& DocumentForms()
{
    static const Forms forms = MakeForms(Document());
    return forms;
}

const Forms& LargeDocumentForms()
{
    static const Forms forms = MakeForms(LargeDocument());
    return forms;
}

// ---------------------------------------------------------------------------
// Reading each form: the whole tree or a refusal.

class Reading : public Operation {
public:
    explicit Reading(std::string input, uint64_t parseAheadFrom = QV_XMLParseAheadFrom)
        : input(std::move(input)), parseAheadFrom(parseAheadFrom)
    {
    }
    void Run() override { tree = Parse(input, parseAheadFrom); }
    void Check(bool refused, Outcome outcome) override
    {
        if (outcome != Outcome::Completed || tree == nullptr) {
            EXPECT_TRUE(refused) << "refused with no allocation refused";
            return;
        }
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*tree));
        // Attributes are listed in the order of their table, which differs with the form read.
        const std::string text = XMLWriteToString(*tree, 0);
        if (expected.empty())
            expected = text;
        EXPECT_TRUE(text == expected) << "another tree read";
    }
    void Release() override { tree.reset(); }

private:
    std::string input, expected;
    uint64_t parseAheadFrom;
    Tree tree;
};

TEST(AllocationFailureSweep, ReadingXMLTextBuildsTheWholeTreeOrRefuses)
{
    Reading op(DocumentForms().text);
    Sweep(op);
}

// The text parsed on a worker thread where the process may use more than one
// processor: the calling thread, which builds the tree from the worker's
// events, runs out of memory at every step while the worker goes on, and
// the worker, its queue and what it parsed must still all go.
TEST(AllocationFailureSweep, ReadingXMLTextWhileAWorkerParsesBuildsTheWholeTreeOrRefuses)
{
    Reading op(DocumentForms().text, 0);
    SweepWithWorkers(op, 1);
}

TEST(AllocationFailureSweep, ReadingBinaryBuildsTheWholeTreeOrRefuses)
{
    for (const std::string* input : {&DocumentForms().plain, &DocumentForms().deflated}) {
        SCOPED_TRACE(input == &DocumentForms().plain ? "plain" : "deflated");
        Reading op(*input);
        Sweep(op);
    }
}

// The conversions of the module: never a throw, a refusal named as such.
class Converting : public Operation {
public:
    // workerErrors: the error each worker's refusals give, in the order the
    // workers start; empty for a conversion that starts none.
    Converting(std::string input, int flags, std::vector<std::string> workerErrors = {})
        : input(std::move(input)), flags(flags), workerErrors(std::move(workerErrors))
    {
        std::string message;
        EXPECT_TRUE(ConvertDocument(this->input, flags, expected, message)) << message;
    }
    void Run() override
    {
        output.clear();
        message.clear();
        done = ConvertDocument(input, flags, output, message);
    }
    void Check(bool refused, Outcome outcome) override
    {
        ASSERT_EQ(outcome, Outcome::Completed);
        if (done) {
            EXPECT_TRUE(output == expected) << "another output";
            return;
        }
        EXPECT_TRUE(refused) << message;
        if (refusedOnWorker == 0) {
            EXPECT_TRUE(message == "Parsing error" || message == "Saving error") << message;
            return;
        }
        ASSERT_LE(static_cast<size_t>(refusedOnWorker), workerErrors.size());
        EXPECT_EQ(message, workerErrors[refusedOnWorker - 1]) << "refused on worker " << refusedOnWorker;
    }

    int Workers() const { return static_cast<int>(workerErrors.size()); }

private:
    std::string input, expected, output, message;
    int flags;
    std::vector<std::string> workerErrors;
    bool done = false;
};

TEST(AllocationFailureSweep, ConversionsGiveTheirOutputOrTheirError)
{
    const std::pair<const std::string*, int> rows[] = {
        {&DocumentForms().text, 3}, {&DocumentForms().deflated, 0}, {&DocumentForms().plain, 0}};
    for (const auto& [input, flags] : rows) {
        SCOPED_TRACE(flags == 3 ? "to binary" : "from binary");
        Converting op(*input, flags);
        EXPECT_EQ(Sweep(op), 0) << "workers started";
    }
}

// Large enough for the conversions to hand work to other threads: XML text
// parsed ahead on one while the tree is built, then deflated on another
// while the tree is walked; a deflated binary inflated on one while it is
// read. What the workers could not allocate fails the conversion with the
// error of the half it belongs to, and the workers, their queues and what
// they made all go.
TEST(AllocationFailureSweep, ConversionsWithWorkersGiveTheirOutputOrTheirError)
{
    struct Row {
        const char* label;
        const std::string* input;
        int flags;
        std::vector<std::string> workerErrors;
    };
    const Row rows[] = {
        {"to binary", &LargeDocumentForms().text, 3, {"Parsing error", "Saving error"}},
        {"from binary", &LargeDocumentForms().deflated, 0, {"Parsing error"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Converting op(*row.input, row.flags, row.workerErrors);
        SweepWithWorkers(op, op.Workers());
    }
}

// ---------------------------------------------------------------------------
// Copying a tree: a whole copy or none, the source untouched.

class Copying : public Operation {
public:
    explicit Copying(const QV_XMLQNameSet* excluded) : excluded(excluded)
    {
        source = Parse(DocumentForms().text);
        sourceText = XMLWriteToString(*source, 0);
    }
    void Run() override { copy.reset(excluded != nullptr ? source->xboCloneExcluding(*excluded) : source->xboClone()); }
    void Check(bool refused, Outcome outcome) override
    {
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*source));
        EXPECT_TRUE(XMLWriteToString(*source, 0) == sourceText) << "source changed";
        if (outcome != Outcome::Completed) {
            EXPECT_EQ(outcome, Outcome::NoMemory);
            EXPECT_TRUE(refused);
            return;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*copy));
        EXPECT_EQ(copy->getParent(), nullptr);
        const std::string text = XMLWriteToString(*copy, 0);
        if (expected.empty())
            expected = text;
        EXPECT_TRUE(text == expected) << "another copy";
        if (excluded == nullptr) {
            EXPECT_TRUE(copy->xboIsEqual(*source) && source->xboIsEqual(*copy));
        }
    }
    void Release() override { copy.reset(); }

private:
    const QV_XMLQNameSet* excluded;
    Tree source, copy;
    std::string sourceText, expected;
};

TEST(AllocationFailureSweep, CopyingATreeGivesAWholeCopyOrNone)
{
    Copying whole(nullptr);
    Sweep(whole);
    // Leaves out the typed Host children and the unknown items at any depth.
    const QV_XMLQName item(qvac_Host::classID.nameSpace, AtomFromString("i"));
    const QV_XMLQNameSet excluded = {item, qvac_Host::classID};
    Copying some(&excluded);
    Sweep(some);
}

// ---------------------------------------------------------------------------
// Taking attributes: each Put whole or not at all; the table stays one that
// finds exactly what it counts, and goes on taking names.

struct Attribute {
    QV_XMLQName name;
    std::u16string value;
};

// Names that differ in their namespace only, and values of every form
// (held in the word, narrow, wide, beyond the pool's size classes); the
// last two replace earlier values.
std::vector<Attribute> Attributes()
{
    QVS::initialize();
    const QV_XMLNameSpace* ns = QV_XMLNameSpaceMgr::instance().registerNameSpace(
        AtomFromString("sweep"), XMLPD_URI(u"urn:allocation-sweep"));
    std::vector<Attribute> out;
    for (int i = 0; i < 40; ++i) {
        const QVPSAtom* local = AtomFromString(("n" + std::to_string(i % 24)).c_str());
        std::u16string value = U(std::to_string(i));
        if (i % 4 == 1)
            value += U(" a value of more than seven units");
        if (i % 4 == 2)
            value += u" \u4e2d";
        if (i == 30)
            value = U(Repeat("long value ", 60));
        out.push_back({QV_XMLQName(i < 24 ? nullptr : ns, local), value});
    }
    out.push_back({out[3].name, U("replaced")});
    out.push_back({out[33].name, U(Repeat("replaced again ", 50))});
    return out;
}

// What the puts in [0, done) leave: the last value of each name.
std::map<std::pair<const void*, uint32_t>, std::u16string> Expected(const std::vector<Attribute>& puts, size_t done)
{
    std::map<std::pair<const void*, uint32_t>, std::u16string> out;
    for (size_t i = 0; i < done; ++i)
        out[{puts[i].name.nameSpace, puts[i].name.localName->id}] = puts[i].value;
    return out;
}

class TakingAttributes : public Operation {
public:
    // onElement: through an element holding children and text, which makes
    // its table on the first name; else into a table of its own.
    explicit TakingAttributes(bool onElement) : onElement(onElement), puts(Attributes()) {}
    void Prepare() override
    {
        done = 0;
        if (!onElement) {
            table.reset(new QV_XMLAttributeTable(10));
            return;
        }
        element.reset(new QV_XMLBasedObject_DOM(QV_XMLNameSpaceMgr::instance().getNameFromText("e")));
        for (int i = 0; i < 3; ++i)
            element->xboAddChild(new QV_XMLBasedObject_DOM(QV_XMLNameSpaceMgr::instance().getNameFromText("c")));
        element->getText().SetValue(U("text"));
    }
    void Run() override
    {
        for (const Attribute& a : puts) {
            XMLPD_WString value(a.value);
            if (onElement)
                element->setExtraAttribute(a.name, std::move(value));
            else
                table->Put(a.name, value);
            ++done;
        }
    }
    void Check(bool refused, Outcome outcome) override
    {
        if (outcome != Outcome::Completed) {
            EXPECT_EQ(outcome, Outcome::NoMemory);
            EXPECT_TRUE(refused);
        }
        ExpectHolds(done);
        // The table goes on from where it stopped.
        for (size_t i = done; i < puts.size(); ++i)
            Put(puts[i]);
        ExpectHolds(puts.size());
        if (table != nullptr) {
            QV_XMLAttributeTable copy(*table);
            EXPECT_TRUE(copy.CheckInvariants());
            EXPECT_EQ(copy.Count(), table->Count());
        }
    }
    void Release() override
    {
        table.reset();
        element.reset();
    }

private:
    void Put(const Attribute& a)
    {
        if (onElement)
            element->setExtraAttribute(a.name, XMLPD_WString(a.value));
        else
            table->Put(a.name, XMLPD_WString(a.value));
    }
    void ExpectHolds(size_t puts)
    {
        SCOPED_TRACE(std::to_string(puts) + " puts done");
        const auto expected = Expected(this->puts, puts);
        if (onElement) {
            EXPECT_TRUE(element->CheckInvariants());
            // A table made for a name it then could not take goes again.
            EXPECT_EQ(element->hasExtraAttributeTable(), puts > 0);
            EXPECT_EQ(element->getExtraAttributeCount(), expected.size());
            EXPECT_EQ(element->getText().GetValue(), U("text"));
            EXPECT_EQ(element->xboGetChildCount(), 3u);
        } else {
            EXPECT_TRUE(table->CheckInvariants());
            EXPECT_EQ(table->Count(), expected.size());
        }
        for (const Attribute& a : this->puts) {
            const auto it = expected.find({a.name.nameSpace, a.name.localName->id});
            const XMLPD_Base* found = nullptr;
            if (onElement) {
                found = element->xboGetAttribute(a.name);
            } else if (const QV_XMLAttributeEntry* e = table->Find(a.name)) {
                found = &e->value;
            }
            if (it == expected.end()) {
                EXPECT_EQ(found, nullptr);
                continue;
            }
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(static_cast<const XMLPD_WString*>(found)->GetValue(), it->second);
        }
    }

    bool onElement;
    std::vector<Attribute> puts;
    size_t done = 0;
    std::unique_ptr<QV_XMLAttributeTable> table;
    std::unique_ptr<QV_XMLBasedObject_DOM> element;
};

TEST(AllocationFailureSweep, TakingAttributesKeepsTheTableWhole)
{
    for (bool onElement : {false, true}) {
        SCOPED_TRACE(onElement ? "on an element" : "in a table");
        TakingAttributes op(onElement);
        Sweep(op);
    }
}

// ---------------------------------------------------------------------------
// Setting text: the new text or the old one, on elements of every form.

struct TextRow {
    const char* label;
    bool table;
    int children;
    bool hadText;
};

class SettingText : public Operation {
public:
    SettingText(const TextRow& row, std::u16string value) : row(row), value(std::move(value)) {}
    void Prepare() override
    {
        QV_XMLNameSpaceMgr& names = QV_XMLNameSpaceMgr::instance();
        element.reset(new QV_XMLBasedObject_DOM(names.getNameFromText("e")));
        if (row.table)
            element->setExtraAttribute(names.getNameFromText("a"), XMLPD_WString(U("1")));
        for (int i = 0; i < row.children; ++i)
            element->xboAddChild(new QV_XMLBasedObject_DOM(names.getNameFromText("c")));
        if (row.hadText)
            element->getText().SetValue(U("the text before"));
        before.reset(element->xboClone());
    }
    void Run() override { element->getText().SetValue(value); }
    void Check(bool refused, Outcome outcome) override
    {
        EXPECT_TRUE(element->CheckInvariants());
        if (outcome == Outcome::Completed) {
            EXPECT_EQ(element->getText().GetValue(), value);
            return;
        }
        EXPECT_EQ(outcome, Outcome::NoMemory);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(element->xboIsEqual(*before) && before->xboIsEqual(*element));
        EXPECT_EQ(XMLWriteToString(*element, 0), XMLWriteToString(*before, 0));
    }
    void Release() override
    {
        element.reset();
        before.reset();
    }

private:
    TextRow row;
    std::u16string value;
    std::unique_ptr<QV_XMLBasedObject_DOM> element;
    Tree before;
};

TEST(AllocationFailureSweep, SettingTextGivesTheNewTextOrKeepsTheOld)
{
    const TextRow rows[] = {
        {"bare", false, 0, false},          {"with a table", true, 0, false},
        {"with children", false, 2, false}, {"with table and children", true, 2, false},
        {"with text", false, 0, true},      {"with table, children and text", true, 2, true},
    };
    const std::u16string values[] = {u"short", U("narrow text longer than a word"), u"wide \u4e2d",
                                     U(Repeat("beyond the size classes ", 30))};
    for (const TextRow& row : rows) {
        for (const std::u16string& value : values) {
            SCOPED_TRACE(std::string(row.label) + ", " + std::to_string(value.size()) + " units");
            SettingText op(row, value);
            Sweep(op);
        }
    }
}

// ---------------------------------------------------------------------------
// Splitting names: a name the cache could not keep is split again next time.

class SplittingNames : public Operation {
public:
    SplittingNames()
    {
        for (int i = 0; i < 40; ++i)
            names.push_back(U((i % 2 == 0 ? "prefix" + std::to_string(i % 5) + ":" : std::string()) +
                              "a-rather-long-local-name-" + std::to_string(i)));
    }
    void Prepare() override { cache.reset(new QV_XMLSplitNameCache()); }
    void Run() override
    {
        for (const std::u16string& name : names)
            cache->split(name.data(), name.size());
    }
    void Check(bool, Outcome outcome) override
    {
        if (outcome != Outcome::Completed) {
            EXPECT_EQ(outcome, Outcome::NoMemory);
        }
        for (int round = 0; round < 2; ++round)
            for (const std::u16string& name : names)
                EXPECT_EQ(cache->split(name.data(), name.size()),
                          SplitQNameW(name.data(), static_cast<unsigned>(name.size())));
    }
    void Release() override { cache.reset(); }

private:
    std::vector<std::u16string> names;
    std::unique_ptr<QV_XMLSplitNameCache> cache;
};

TEST(AllocationFailureSweep, SplittingNamesKeepsOnlyWholeEntries)
{
    QVS::initialize();
    SplittingNames op;
    Sweep(op);
}

// A kernel object's number goes back to the process's pool as its handle
// closes: in destructors, and as a thread ends, where a failure could not
// be reported. So giving one back allocates nothing, however long the pool
// has been used.
TEST(AllocationFailure, GivingAKernelObjectNumberBackNeverAllocates)
{
    QVS::KernelHandle handle;
    for (int round = 0; round < 1000; ++round) {
        handle.createEvent("threads\\src\\Thread(307)");
        allocfail::Refusal refusal(1);
        EXPECT_NO_THROW(handle.release());
        ASSERT_FALSE(refusal.Refused()) << "round " << round;
    }
}

}  // namespace
