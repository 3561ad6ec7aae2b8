#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "psutil/QVPSAtomMgr.h"
#include "psutil/QVPSException.h"
#include "psutil/QVPSKeyMgr.h"

namespace {

QVS::CacheDescriptor Descriptor() { return QVS::CacheDescriptor{"test", "AtomTest", 1}; }

TEST(AtomTest, InternsDenseIdsFromOne) {
    QVPSAtomMgr mgr(Descriptor(), 10);
    QVPSAtomRef a = mgr.FromString("a", 1);
    QVPSAtomRef b = mgr.FromString("b", 1);
    QVPSAtomRef a2 = mgr.FromString(std::string("a"));
    EXPECT_EQ(1u, a.GetId());
    EXPECT_EQ(2u, b.GetId());
    EXPECT_EQ(a.Get(), a2.Get());
    EXPECT_EQ(a, a2);
    EXPECT_NE(a, b);
    EXPECT_EQ("b", b.GetName());
    EXPECT_EQ(2, mgr.getStatistics().entries);
    EXPECT_EQ(-1, mgr.getStatistics().hits);
}

TEST(AtomTest, EmptyAndNullGiveTheEmptyAtom) {
    QVPSAtomMgr mgr(Descriptor(), 10);
    EXPECT_EQ(QVPSAtomRef(), mgr.FromString(nullptr, 3));
    EXPECT_EQ(QVPSAtomRef(), mgr.FromString("x", 0));
    EXPECT_EQ(QVPSAtomMgr::EmptyAtom(), mgr.FromWideString(u""));
    EXPECT_EQ(0u, QVPSAtomRef().GetId());
    EXPECT_TRUE(QVPSAtomRef().IsEmpty());
    EXPECT_EQ(0, mgr.getStatistics().entries);
    EXPECT_EQ(1u, mgr.FromString("x", 1).GetId());
}

TEST(AtomTest, TextWithZeroBytesAndWideText) {
    QVPSAtomMgr mgr(Descriptor(), 10);
    // Equality runs over the stated length, not to the first zero byte.
    QVPSAtomRef ab = mgr.FromString("a\0b", 3);
    QVPSAtomRef ac = mgr.FromString("a\0c", 3);
    EXPECT_NE(ab, ac);
    // Two texts that differ only after a zero byte and share a home slot in a
    // table of the process manager's size.
    QVPSAtomMgr sized(Descriptor(), 1000);
    QVPSAtomRef first = sized.FromString("n\0\0\x05", 4);
    QVPSAtomRef second = sized.FromString("n\0\x01\0", 4);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::string("n\0\x01\0", 4), second.GetName());
    EXPECT_EQ(first, sized.FromString("n\0\0\x05", 4));
    QVPSAtomRef e = mgr.FromWideString(u"\u00E9");
    EXPECT_EQ(std::string("\xC3\xA9"), e.GetName());
    EXPECT_EQ(e, mgr.FromString("\xC3\xA9", 2));
}

// One name, one atom: a name read from outside in standard UTF-8 is the
// atom its UTF-16 text makes, whichever spelling came first.
TEST(AtomTest, TextFromOutsideIsInternedUnderOneSpelling) {
    QVPSAtomMgr mgr(Descriptor(), 10);
    const std::string standard("a\xF0\x90\x80\x80");
    const std::string modified("a\xED\xA0\x80\xED\xB0\x80");
    QVPSAtomRef first = mgr.FromUTF8String(standard.data(), uint32_t(standard.size()));
    EXPECT_EQ(modified, first.GetName());
    EXPECT_EQ(first, mgr.FromUTF8String(modified.data(), uint32_t(modified.size())));
    EXPECT_EQ(first, mgr.FromWideString(u"a\U00010000"));
    EXPECT_EQ(first, mgr.FromString(modified));
    EXPECT_EQ(1, mgr.getStatistics().entries);
    // ASCII goes in as it is; nothing and the empty text are the empty atom.
    EXPECT_EQ(mgr.FromString("b", 1), mgr.FromUTF8String("b", 1));
    EXPECT_EQ(QVPSAtomRef(), mgr.FromUTF8String(nullptr, 4));
    EXPECT_EQ(QVPSAtomRef(), mgr.FromUTF8String("", 0));
}

TEST(AtomTest, ManyAtomsSurviveGrowth) {
    QVPSAtomMgr mgr(Descriptor(), 4);
    std::vector<QVPSAtomRef> refs;
    for (int i = 0; i < 5000; ++i) refs.push_back(mgr.FromString("n" + std::to_string(i)));
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(refs[i], mgr.FromString("n" + std::to_string(i)));
        ASSERT_EQ(uint32_t(i + 1), refs[i].GetId());
    }
}

TEST(AtomTest, ProcessManagerIsSharedAcrossThreads) {
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    EXPECT_EQ(&mgr, &QVPSKeyMgr::Instance());
    EXPECT_EQ("QVPSKeyMgr", mgr.getDescriptor().name);
    std::vector<std::thread> threads;
    std::vector<QVPSAtomRef> got(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &got] {
            for (int i = 0; i < 200; ++i) QVPSKeyMgr::Instance().FromString("shared" + std::to_string(i));
            got[t] = QVPSKeyMgr::Instance().FromString(std::string("shared7"));
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 1; t < 8; ++t) EXPECT_EQ(got[0], got[t]);
}

}  // namespace
