#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "xml/tests/XMLTestSupport.h"
#include "xml/inc/QV_XMLDocumentBudget.h"
#include "xml/inc/QV_XMLObjectPool.h"
#include "xml/inc/XMLPD_Binary.h"

using namespace xmltest;

// Counts the bytes held through operator new and in the pool's paged
// buffers, so a refused document can be shown not to have reserved much on
// its way to the refusal.
static std::atomic<int64_t> gHeld{0};
static std::atomic<int64_t> gPeak{0};

static int64_t Held()
{
    return gHeld.load() + static_cast<int64_t>(QV_XMLObjectPool::PagedBuffersHeld());
}

static void NotePeak()
{
    int64_t now = Held();
    int64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void* operator new(size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr)
        throw std::bad_alloc();
    gHeld += static_cast<int64_t>(malloc_usable_size(p));
    NotePeak();
    return p;
}
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    try {
        return operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    gHeld -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

// Bytes held at the peak of the call, beyond what was held before it.
int64_t PeakGrowth(const std::function<void()>& call)
{
    int64_t before = Held();
    gPeak = before;
    // A paged buffer counts as held when the pool asks the gate for it.
    QV_XMLObjectPool::SetBlockGate([] {
        NotePeak();
        return true;
    });
    call();
    QV_XMLObjectPool::SetBlockGate(nullptr);
    return gPeak.load() - before;
}

constexpr int64_t kMiB = 1 << 20;

std::string WithEntity(const std::string& value, const std::string& body)
{
    return "<!DOCTYPE r [<!ENTITY e '" + value + "'>]>" + body;
}

}  // namespace

TEST(DocumentBudget, EntitiesOfAnyLengthExpandWhenUsedAFewTimes)
{
    const QV_XMLQName a = Name("a");
    for (size_t length : {1677u, 1678u, 20000u, 1000000u}) {
        SCOPED_TRACE(length);
        std::string value(length, 'x');
        auto inText = Parse(WithEntity(value, "<r>&e;</r>"));
        ASSERT_TRUE(inText);
        EXPECT_EQ(Text(*inText), value);
        auto inAttribute = Parse(WithEntity(value, "<r a='&e;'/>"));
        ASSERT_TRUE(inAttribute);
        EXPECT_EQ(AttrValue(*inAttribute, a), value);
        auto used3Times = Parse(WithEntity(value, "<r a='-&e;&e;&e;-'>&e;&e;&e;</r>"));
        ASSERT_TRUE(used3Times);
        EXPECT_EQ(AttrValue(*used3Times, a), "-" + value + value + value + "-");
        EXPECT_EQ(Text(*used3Times).size(), 3 * length);
    }
}

TEST(DocumentBudget, ExpansionUpToTheBudgetIsAcceptedAndOneMoreIsRefused)
{
    // n references to a 4000-character entity make 4000 n characters, in the
    // text or in one attribute value; the largest n that fits the budget of
    // the document's own size converts, the next one is refused.
    const std::string value(4000, 'x');
    const std::function<std::string(size_t)> shapes[] = {
        [&](size_t n) { return WithEntity(value, "<r>" + Repeat("&e;", n) + "</r>"); },
        [&](size_t n) { return WithEntity(value, "<r a='" + Repeat("&e;", n) + "'/>"); },
    };
    for (const auto& shape : shapes) {
        size_t n = 1;
        while (4000 * (n + 1) <= QV_XMLDocumentBudget::ForInput(shape(n + 1).size()))
            ++n;
        ASSERT_LT(n, 10000u);   // inside the count of expansions
        std::string fits = shape(n);
        auto root = Parse(fits);
        ASSERT_TRUE(root) << fits.substr(fits.size() - 10);
        std::string attribute = AttrValue(*root, Name("a"));
        size_t made = attribute == "<none>" ? Text(*root).size() : attribute.size();
        EXPECT_EQ(made, 4000 * n);
        EXPECT_FALSE(Parse(shape(n + 1)));
    }
}

TEST(DocumentBudget, AmplifyingDocumentsAreRefusedWithoutReservingMuch)
{
    // Each of these would make gigabytes from at most a few hundred kilobytes.
    const std::string big(100000, 'x');
    const std::string mid(5000, 'x');
    std::string manyAttributes = "<r";
    for (int i = 0; i < 3000; ++i)
        manyAttributes += " a" + std::to_string(i) + "='&e;&e;&e;'";
    manyAttributes += "/>";
    const std::string hostile[] = {
        WithEntity(big, "<r>" + Repeat("&e;", 9000) + "</r>"),
        WithEntity(big, "<r a='" + Repeat("&e;", 9000) + "'/>"),
        WithEntity(mid, manyAttributes),
        "<!DOCTYPE r [<!ATTLIST c d CDATA '" + std::string(10000, 'y') + "'>]><r>" + Repeat("<c/>", 20000) +
            "</r>",
    };
    for (const std::string& doc : hostile) {
        SCOPED_TRACE(doc.substr(0, 40));
        int64_t grown = PeakGrowth([&] { EXPECT_FALSE(Parse(doc)); });
        EXPECT_LT(grown, 320 * kMiB);
    }
    // Nested entities ("billion laughs") stop at the count of expansions.
    std::string laughs = "<!DOCTYPE r [<!ENTITY a0 'lol'>";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY a" + std::to_string(i) + " '" + Repeat("&a" + std::to_string(i - 1) + ";", 10) + "'>";
    laughs += "]><r a='&a9;'>&a9;</r>";
    EXPECT_LT(PeakGrowth([&] { EXPECT_FALSE(Parse(laughs)); }), 32 * kMiB);
}

TEST(DocumentBudget, HugeDeclaredByteLengthsReserveNothing)
{
    XMLPD_Binary b;
    int64_t grown = PeakGrowth([&] {
        try {
            b = u"2000000000 YWJj";
            ADD_FAILURE() << "accepted";
        } catch (int) {
        }
    });
    EXPECT_LT(grown, 64 * 1024);
}

namespace {

std::string LargeTag(size_t attributes)
{
    std::string tag = "<a";
    for (size_t i = 0; i < attributes; ++i)
        tag += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return tag + "/>";
}

std::string DeclaredAttributes(size_t attributes)
{
    std::string dtd = "<!DOCTYPE r [<!ATTLIST b";
    for (size_t i = 0; i < attributes; ++i)
        dtd += " d" + std::to_string(i) + " CDATA #IMPLIED";
    return dtd + ">]>";
}

// A document of one fixed part followed by n copies of a small tag, each of
// which costs the parser `stepsPerTag` steps of work that its text does not
// pay for.
struct RepeatedTag {
    std::string head;
    std::string tag;
    uint64_t stepsBefore;   // charged before the first copy
    uint64_t stepsPerTag;
    unsigned childrenBefore;
    unsigned childrenPerTag;

    std::string Make(size_t n) const { return head + Repeat(tag, n) + "</r>"; }
    bool Fits(size_t n) const
    {
        uint64_t size = head.size() + tag.size() * n + 4;
        return stepsBefore + stepsPerTag * n <= QV_XMLDocumentBudget::TagWorkForInput(size);
    }
};

}  // namespace

TEST(DocumentBudget, StartTagWorkUpToTheBudgetIsAcceptedAndOneMoreTagIsRefused)
{
    // After a tag of 15,000 attributes the parser's name table has grown
    // 7 -> 57 -> 457 -> 3657 -> 29257 buckets, cleared after every later
    // tag with attributes; a tag without attributes costs nothing. An
    // element with 1,000 attributes declared in the DTD costs sixteen steps
    // for each of them at every one of its tags.
    const RepeatedTag shapes[] = {
        {"<r>" + LargeTag(15000), "<b c='1'/><e/>", 29257, 29257, 1, 2},
        {DeclaredAttributes(1000) + "<r>", "<b/>", 0, 16000, 0, 1},
    };
    for (const RepeatedTag& shape : shapes) {
        SCOPED_TRACE(shape.tag);
        size_t n = 1;
        while (shape.Fits(n + 1))
            ++n;
        ASSERT_GT(n, 1000u);
        auto root = Parse(shape.Make(n));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->xboGetChildCount(), shape.childrenBefore + shape.childrenPerTag * n);
        EXPECT_FALSE(Parse(shape.Make(n + 1)));
    }
}

TEST(DocumentBudget, LargeTagFollowedByAMillionAttributedTagsConverts)
{
    std::string doc = "<r>" + LargeTag(1000);
    for (int i = 0; i < 1000000; ++i)
        doc += "<b c='" + std::to_string(i % 10) + "'/>";
    doc += "</r>";
    auto root = Parse(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->xboGetChildCount(), 1000001u);
}
