#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLObjectPool.h"
#include "xml/tests/XMLTestSupport.h"

using namespace xmltest;

// gcc announces the address sanitizer with a macro, clang only through
// __has_feature (which gcc 12 lacks, hence the nesting).
#if defined(__SANITIZE_ADDRESS__)
#define OBJECT_POOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBJECT_POOL_TEST_ASAN 1
#endif
#endif

namespace {

std::string ManyElements(int n)
{
    std::string text = "<r>";
    for (int i = 0; i < n; ++i)
        text += "<e a=\"" + std::to_string(i) + "\" b=\"x\" c=\"y\">t</e>";
    return text + "</r>";
}

}  // namespace

TEST(ObjectPoolTest, DeletingTheLastTreeGivesItsBlocksBack)
{
    std::unique_ptr<QV_XMLBasedObject> tree = Parse(ManyElements(60000));
    ASSERT_TRUE(tree);
    EXPECT_GT(QV_XMLObjectPool::BlockCount(), 2u);
    tree.reset();
    EXPECT_EQ(QV_XMLObjectPool::BlockCount(), 1u);
    // The kept block serves the next document.
    tree = Parse(ManyElements(10));
    EXPECT_EQ(QV_XMLObjectPool::BlockCount(), 1u);
}

// A block the system refuses fails the allocation that needed it with
// std::bad_alloc, whether the thread holds the cache or not, and leaves the
// pool whole: what it handed out stays intact, the next block serves the
// next allocation, and the blocks go back once everything is free.
TEST(ObjectPoolTest, ARefusedBlockFailsTheAllocationAndLeavesThePoolWhole)
{
    constexpr size_t kSize = 512;
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "thread cache" : "shared lists");
        std::unique_ptr<QV_XMLObjectPool::ThreadCache> cache;
        if (cached)
            cache = std::make_unique<QV_XMLObjectPool::ThreadCache>();
        std::vector<unsigned char*> held;
        QV_XMLObjectPool::SetBlockGate([] { return false; });
        bool refused = false;
        // Kept blocks serve first: enough rounds to use them all up.
        const size_t rounds = (QV_XMLObjectPool::KeptBlocks + 1) * (QV_XMLObjectPool::BlockBytes / kSize);
        for (size_t i = 0; i < rounds && !refused; ++i) {
            try {
                auto* p = static_cast<unsigned char*>(QV_XMLObjectPool::Allocate(kSize));
                std::memset(p, static_cast<int>(held.size() & 0xFF), kSize);
                held.push_back(p);
            } catch (const std::bad_alloc&) {
                refused = true;
            }
        }
        QV_XMLObjectPool::SetBlockGate(nullptr);
        EXPECT_TRUE(refused);
        held.push_back(static_cast<unsigned char*>(QV_XMLObjectPool::Allocate(kSize)));
        std::memset(held.back(), static_cast<int>((held.size() - 1) & 0xFF), kSize);
        for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(held[i][0], static_cast<unsigned char>(i & 0xFF));
            EXPECT_EQ(held[i][kSize - 1], static_cast<unsigned char>(i & 0xFF));
            QV_XMLObjectPool::Free(held[i], kSize);
        }
        cache.reset();
        EXPECT_EQ(QV_XMLObjectPool::BlockCount(), 1u);
    }
}

// Buffers are held whole and apart: each keeps what was written into it
// while others come and go, small ones from the heap and large ones as
// pages, counted as held until freed (in the sanitizer's build all come
// from the heap). A large one is taken from the system on its own, which
// may refuse it like a block.
TEST(ObjectPoolTest, BuffersOfEverySizeHoldTheirBytes)
{
    constexpr size_t kPaged = QV_XMLObjectPool::PagedBufferBytes;
    const size_t sizes[] = {513, 4096, kPaged - 1, kPaged, kPaged + 1, 3 * kPaged + 5};
#ifdef OBJECT_POOL_TEST_ASAN
    const size_t paged = 0;
#else
    const size_t paged = kPaged + kPaged + 1 + 3 * kPaged + 5;
#endif
    const size_t before = QV_XMLObjectPool::PagedBuffersHeld();
    std::vector<unsigned char*> held;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        held.push_back(static_cast<unsigned char*>(QV_XMLObjectPool::AllocateBuffer(sizes[i])));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(held.back()) % alignof(std::max_align_t), 0u);
        std::memset(held.back(), static_cast<int>(i + 1), sizes[i]);
    }
    EXPECT_EQ(QV_XMLObjectPool::PagedBuffersHeld(), before + paged);
    for (size_t i = 0; i < std::size(sizes); ++i) {
        EXPECT_EQ(held[i][0], i + 1);
        EXPECT_EQ(held[i][sizes[i] - 1], i + 1);
        QV_XMLObjectPool::FreeBuffer(held[i], sizes[i]);
    }
    EXPECT_EQ(QV_XMLObjectPool::PagedBuffersHeld(), before);
#ifndef OBJECT_POOL_TEST_ASAN
    QV_XMLObjectPool::SetBlockGate([] { return false; });
    EXPECT_THROW(QV_XMLObjectPool::AllocateBuffer(kPaged), std::bad_alloc);
    QV_XMLObjectPool::SetBlockGate(nullptr);
    EXPECT_EQ(QV_XMLObjectPool::PagedBuffersHeld(), before);
#endif
}

// Trees built and deleted under a thread cache, or deleted on another
// thread than the one that built them, still give the blocks back once the
// last of them goes and no cache is held.
TEST(ObjectPoolTest, BlocksGoBackAfterCachedAndCrossThreadWork)
{
    std::unique_ptr<QV_XMLBasedObject> kept;
    {
        QV_XMLObjectPool::ThreadCache cache;
        QV_XMLObjectPool::ThreadCache nested;
        kept = Parse(ManyElements(60000));
        ASSERT_TRUE(kept);
        std::unique_ptr<QV_XMLBasedObject> gone = Parse(ManyElements(5000));
        ASSERT_TRUE(gone);
    }
    EXPECT_GT(QV_XMLObjectPool::BlockCount(), 2u);
    // Deleted elsewhere while this thread holds the cache: the blocks go
    // back when the cache goes.
    {
        QV_XMLObjectPool::ThreadCache cache;
        void* held = QV_XMLObjectPool::Allocate(48);
        std::thread([&kept] { kept.reset(); }).join();
        EXPECT_GT(QV_XMLObjectPool::BlockCount(), 1u);
        QV_XMLObjectPool::Free(held, 48);
    }
    EXPECT_EQ(QV_XMLObjectPool::BlockCount(), 1u);
    // Built under another thread's cache, deleted here.
    std::thread([&kept] {
        QV_XMLObjectPool::ThreadCache cache;
        kept = Parse(ManyElements(60000));
    }).join();
    ASSERT_TRUE(kept);
    kept.reset();
    EXPECT_EQ(QV_XMLObjectPool::BlockCount(), 1u);
}

// Objects of every size class, freed in an order unlike the allocation
// order and allocated again from several threads (some of them holding the
// thread cache, or trying to), never share bytes.
TEST(ObjectPoolTest, ObjectsNeverOverlap)
{
    auto work = [](unsigned seed, bool& ok) {
        std::unique_ptr<QV_XMLObjectPool::ThreadCache> cache;
        if (seed % 2 == 1)
            cache = std::make_unique<QV_XMLObjectPool::ThreadCache>();
        std::vector<std::pair<unsigned char*, size_t>> held;
        for (int round = 0; round < 2000; ++round) {
            seed = seed * 1103515245u + 12345u;
            size_t size = 1 + (seed >> 8) % 600;
            auto* p = static_cast<unsigned char*>(QV_XMLObjectPool::Allocate(size));
            std::memset(p, static_cast<int>(round & 0xFF), size);
            held.emplace_back(p, size);
            if ((seed >> 20) % 3 == 0) {
                size_t victim = (seed >> 4) % held.size();
                QV_XMLObjectPool::Free(held[victim].first, held[victim].second);
                held.erase(held.begin() + static_cast<long>(victim));
            }
        }
        for (auto& [p, size] : held) {
            for (size_t i = 1; i < size; ++i)
                if (p[i] != p[0])
                    ok = false;
            QV_XMLObjectPool::Free(p, size);
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(work, t + 1, std::ref(ok[t]));
    for (std::thread& t : threads)
        t.join();
    for (bool each : ok)
        EXPECT_TRUE(each);
}

// Child lists grow in steps and keep their order through every step, the
// cut at the element's end, a clone and a clear; the element's CDATA flag
// shares their storage word.
TEST(ObjectPoolTest, ChildListsKeepOrderAcrossGrowthCloneAndClear)
{
    for (int n : {0, 1, 4, 5, 8, 9, 33}) {
        std::unique_ptr<QV_XMLBasedObject_DOM> parent = Element(Name("p"));
        parent->setCDATA(true);
        for (int i = 0; i < n; ++i)
            AddChild(*parent, Name(("c" + std::to_string(i)).c_str()));
        parent->xboEndElement();
        ASSERT_EQ(unsigned(n), parent->xboGetChildCount());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ("c" + std::to_string(i), Local(*parent->xboGetChild(unsigned(i))));
            ASSERT_EQ(parent.get(), parent->xboGetChild(unsigned(i))->getParent());
        }
        EXPECT_TRUE(parent->isCDATA());
        // A list cut to its length still grows.
        AddChild(*parent, Name("last"));
        ASSERT_EQ(unsigned(n + 1), parent->xboGetChildCount());
        EXPECT_EQ("last", Local(*parent->xboGetChild(unsigned(n))));
        if (n > 0)
            EXPECT_EQ("c0", Local(*parent->xboGetChild(0)));
        std::unique_ptr<QV_XMLBasedObject> clone(parent->xboClone());
        EXPECT_TRUE(clone->xboIsEqual(*parent));
        parent->xboClear(false, true);
        EXPECT_EQ(0u, parent->xboGetChildCount());
        EXPECT_TRUE(parent->isCDATA());
        AddChild(*parent, Name("again"));
        EXPECT_EQ("again", Local(*parent->xboGetChild(0)));
        EXPECT_EQ(unsigned(n + 1), clone->xboGetChildCount());
    }
}

// Children and extra attributes share the element's one word whichever
// comes first; clearing either leaves the other, and the CDATA flag, alone.
TEST(ObjectPoolTest, ChildrenAndExtraAttributesShareTheirWord)
{
    for (bool attributesFirst : {true, false}) {
        for (int n : {0, 1, 3, 9}) {
            SCOPED_TRACE(std::to_string(n) + (attributesFirst ? " children after" : " children before"));
            std::unique_ptr<QV_XMLBasedObject_DOM> parent = Element(Name("p"));
            parent->setCDATA(true);
            auto addChildren = [&] {
                for (int i = 0; i < n; ++i)
                    AddChild(*parent, Name(("c" + std::to_string(i)).c_str()));
            };
            if (!attributesFirst)
                addChildren();
            SetAttr(*parent, Name("a"), "first value");
            SetAttr(*parent, Name("b"), "second value");
            if (attributesFirst)
                addChildren();
            parent->xboEndElement();
            ASSERT_EQ(unsigned(n), parent->xboGetChildCount());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ("c" + std::to_string(i), Local(*parent->xboGetChild(unsigned(i))));
            EXPECT_EQ("first value", AttrValue(*parent, Name("a")));
            EXPECT_EQ("second value", AttrValue(*parent, Name("b")));
            EXPECT_TRUE(parent->isCDATA());

            std::unique_ptr<QV_XMLBasedObject> clone(parent->xboClone());
            EXPECT_TRUE(clone->xboIsEqual(*parent));

            parent->xboClear(false, true);
            EXPECT_EQ(0u, parent->xboGetChildCount());
            EXPECT_EQ("second value", AttrValue(*parent, Name("b")));
            AddChild(*parent, Name("again"));
            SetAttr(*parent, Name("c"), "third value");
            EXPECT_EQ("again", Local(*parent->xboGetChild(0)));
            EXPECT_EQ("first value", AttrValue(*parent, Name("a")));
            EXPECT_EQ("third value", AttrValue(*parent, Name("c")));
            parent->xboClear(true, false);
            EXPECT_EQ(0u, parent->getExtraAttributeCount());
            EXPECT_EQ(1u, parent->xboGetChildCount());
            EXPECT_TRUE(parent->isCDATA());
            EXPECT_FALSE(clone->xboIsEqual(*parent));
        }
    }
}

#ifdef OBJECT_POOL_TEST_ASAN
#include <sanitizer/lsan_interface.h>

namespace {

// A read the compiler must keep, checked by the sanitizer like any other.
void Touch(const void* object, size_t offset)
{
    (void)static_cast<const volatile unsigned char*>(object)[offset];
}

// Its pointer dies with the frame: nothing the leak checker scans holds it.
__attribute__((noinline)) void AllocateAndForget()
{
    Touch(QV_XMLObjectPool::Allocate(40), 0);
}

__attribute__((noinline)) void AllocateBufferAndForget()
{
    Touch(QV_XMLObjectPool::AllocateBuffer(QV_XMLObjectPool::PagedBufferBytes), 0);
}

constexpr size_t kLargeBuffer = QV_XMLObjectPool::PagedBufferBytes + 8;

}  // namespace

// The sanitizer sees into the pool: a pooled object used after it was freed
// (on the shared lists, on the thread cache's, in a deleted tree), read past
// the size asked for, freed twice or never freed is reported as it would be
// for a heap object.
TEST(ObjectPoolDeathTest, MisuseOfPooledObjectsIsReported)
{
    struct Case {
        const char* name;
        void (*misuse)();
        const char* report;
    };
    const Case cases[] = {
        {"used after free",
         [] {
             void* other = QV_XMLObjectPool::Allocate(48);   // keeps the pool from starting over
             void* freed = QV_XMLObjectPool::Allocate(48);
             QV_XMLObjectPool::Free(freed, 48);
             Touch(freed, 16);
             QV_XMLObjectPool::Free(other, 48);
         },
         "use-after-poison"},
        {"link word read after free under the thread cache",
         [] {
             QV_XMLObjectPool::ThreadCache cache;
             void* freed = QV_XMLObjectPool::Allocate(48);
             QV_XMLObjectPool::Free(freed, 48);
             Touch(freed, 0);
         },
         "use-after-poison"},
        {"element of a deleted tree",
         [] {
             std::unique_ptr<QV_XMLBasedObject> tree = Parse(ManyElements(3));
             const QV_XMLBasedObject* child = tree->xboGetChild(1);
             tree.reset();
             Touch(child, 0);
         },
         "use-after-poison"},
        {"read past the size asked for",
         [] {
             void* object = QV_XMLObjectPool::Allocate(20);
             Touch(object, 20);
         },
         "use-after-poison"},
        {"read past a full class",
         [] {
             void* object = QV_XMLObjectPool::Allocate(24);
             Touch(object, 24);
         },
         "use-after-poison"},
        {"freed twice",
         [] {
             void* object = QV_XMLObjectPool::Allocate(48);
             QV_XMLObjectPool::Free(object, 48);
             QV_XMLObjectPool::Free(object, 48);
         },
         // A double free, named by the heap's own check or (where this test
         // program counts through its own operator delete) by that check.
         "freed by thread"},
        {"never freed",
         [] {
             AllocateAndForget();
             __lsan_do_leak_check();
         },
         "detected memory leaks"},
        // Large buffers, pages elsewhere, are the sanitizer's own here.
        {"read past a large buffer",
         [] { Touch(QV_XMLObjectPool::AllocateBuffer(kLargeBuffer), kLargeBuffer); },
         "heap-buffer-overflow"},
        {"large buffer used after free",
         [] {
             void* buffer = QV_XMLObjectPool::AllocateBuffer(kLargeBuffer);
             QV_XMLObjectPool::FreeBuffer(buffer, kLargeBuffer);
             Touch(buffer, 0);
         },
         "heap-use-after-free"},
        {"large buffer never freed",
         [] {
             AllocateBufferAndForget();
             __lsan_do_leak_check();
         },
         "detected memory leaks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.misuse(), c.report);
    }
}
#endif
