/*
 * Checks runtime start-up: getTransService starts the runtime on first use, repeated initialize
 * calls keep the published objects, and a failed start-up publishes nothing and can be tried
 * again. The cleanup tests use the process-wide cleanup list and createSingleton, which publishes
 * one object per atomic slot.
 */
#include "util/Initialize.h"

#include <gtest/gtest.h>

#include "transcoders/LCPTranscoder.h"
#include "transcoders/TransService.h"
#include "util/Exceptions.h"
#include "util/StringUtils.h"

namespace QVS {
// Test seam of the start-up routine.
void setStartupFaultHook(void (*hook)());
}  // namespace QVS

namespace {

// Each start-up test runs in a child process: the runtime starts once per process.

TEST(InitializeDeathTest, TransServiceFirstStartsTheRuntime)
{
    // The child reports through its exit code. It exits with 0 only when the service and the LCP
    // transcoder exist, the utf-8 id is 65001, and two more initialize calls leave both pointers
    // unchanged.
    EXPECT_EXIT(
        {
            QVS::TransService* service = QVS::getTransService();
            bool ok = service != nullptr && QVS::getLCPTranscoder() != nullptr &&
                      service->encodingIdFor(u"utf-8") == 65001;
            QVS::LCPTranscoder* lcp = QVS::getLCPTranscoder();
            QVS::initialize();
            QVS::initialize();
            ok = ok && QVS::getTransService() == service && QVS::getLCPTranscoder() == lcp;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Counts the start-up steps still to fail before the hook lets start-up through; it is set inside
// the child before the first call.
int faultsLeft = 0;

void failingStep()
{
    if (faultsLeft > 0) {
        --faultsLeft;
        throw QVS::IllegalStateException(u"start-up step failed");
    }
}

TEST(InitializeDeathTest, FailedStartUpIsReportedAgainAndThenRetried)
{
    EXPECT_EXIT(
        {
            QVS::setStartupFaultHook(failingStep);
            faultsLeft = 2;
            int failures = 0;
            for (int i = 0; i < 2; ++i) {
                try {
                    // Both calls throw, so a failed start-up is not remembered as done. The third
                    // attempt, through getTransService, succeeds once faultsLeft is 0.
                    QVS::initialize();
                } catch (const QVS::IllegalStateException&) {
                    ++failures;
                }
            }
            // Nothing half-built was published.
            bool ok = failures == 2 && QVS::getLCPTranscoder() == nullptr;
            QVS::TransService* service = QVS::getTransService();
            ok = ok && service != nullptr && service->encodingIdFor(u"MacStandard") == 10000 &&
                 QVS::getLCPTranscoder() != nullptr;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CleanupList, RegistersOnceNewestFirst)
{
    // Static because the cleanup list keeps pointers to its entries after the test ends.
    static QVS::CleanupEntry first, middle, last;
    auto callback = [] {};
    QVS::registerCleanup(first, callback);
    QVS::registerCleanup(middle, callback);
    QVS::registerCleanup(last, callback);
    // Each registration goes in at the head, so the newest entry comes first and prev points
    // toward the head.
    EXPECT_EQ(&last, QVS::cleanupListHead());
    EXPECT_EQ(&middle, last.next);
    EXPECT_EQ(&first, middle.next);
    EXPECT_EQ(&last, middle.prev);
    EXPECT_EQ(&middle, first.prev);

    // Linked in the middle: a second registration changes nothing.
    QVS::registerCleanup(middle, callback);
    EXPECT_EQ(&last, QVS::cleanupListHead());
    EXPECT_EQ(&middle, last.next);
    EXPECT_EQ(&first, middle.next);
    EXPECT_EQ(callback, middle.callback);
}

TEST(CleanupList, ALoserOfTheCreationRaceDeletesItsOwnObject)
{
    struct Counted {
        explicit Counted(int* live) : live(live) { ++*live; }
        ~Counted() { --*live; }
        int* live;
    };
    static std::atomic<Counted*> slot{nullptr};
    static QVS::CleanupEntry entry;
    int live = 0;
    Counted* rival = nullptr;
    // Another creator publishes while this one is still building its object.
    Counted* got = QVS::createSingleton(slot, entry, [] {}, [&] {
        rival = new Counted(&live);
        slot.store(rival);
        return new Counted(&live);
    });
    // The builder published a rival before returning its own object, so this call lost the race:
    // it returns the rival and has deleted its own object, which leaves live at 1.
    EXPECT_EQ(rival, got);
    EXPECT_EQ(1, live);
    EXPECT_FALSE(entry.linked);  // only the winner registers

    static std::atomic<Counted*> fresh{nullptr};
    Counted* winner = QVS::createSingleton(fresh, entry, [] {}, [&] { return new Counted(&live); });
    EXPECT_EQ(winner, fresh.load());
    EXPECT_TRUE(entry.linked);
    // With the slot filled, the call returns the stored winner and not the builder's nullptr.
    EXPECT_EQ(winner, QVS::createSingleton(fresh, entry, [] {}, [&]() -> Counted* { return nullptr; }));
    delete slot.exchange(nullptr);
    delete fresh.exchange(nullptr);
    EXPECT_EQ(0, live);
}

}  // namespace
