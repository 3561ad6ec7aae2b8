/*
 * Tests QVPS_ChunkQueue, which hands chunks from a producer thread to a consumer, and
 * QVPS_WorkerThread, which runs a job that fills such a queue. Pop returns chunks in push order,
 * then nullptr once the queue is closed or cancelled, or rethrows a recorded failure on every
 * later call. Whichever of Close and Fail ends the queue first decides what later pops see.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "psio/QVPS_ChunkQueue.h"
#include "psio/QVPS_WorkerThread.h"
#include "psutil/QVPSException.h"

namespace {

// Takes a chunk of at least 16 bytes from the queue and marks it with one byte, so tests can tell
// chunks apart by data[0].
QVPS_ChunkPtr ChunkOf(QVPS_ChunkQueue& queue, uint8_t byte) {
    QVPS_ChunkPtr chunk = queue.Fresh(16);
    chunk->data[0] = byte;
    chunk->used = 1;
    return chunk;
}

// A failure is queued behind the chunks already pushed. Both chunks come out first, through Pop
// and TryPop alike, and only then does the stored exception surface.
TEST(ChunkQueueTest, FailureArrivesAfterTheChunksBeforeIt) {
    QVPS_ChunkQueue queue(0, false);
    ASSERT_TRUE(queue.Push(ChunkOf(queue, 1)));
    ASSERT_TRUE(queue.Push(ChunkOf(queue, 2)));
    queue.Fail(std::make_exception_ptr(std::runtime_error("broken")));
    queue.FailIfOpen();  // ended already: changes nothing
    EXPECT_EQ(1, queue.Pop()->data[0]);
    bool ended = true;
    EXPECT_EQ(2, queue.TryPop(ended)->data[0]);
    EXPECT_THROW(queue.Pop(), std::runtime_error);
    EXPECT_THROW(queue.TryPop(ended), std::runtime_error);  // and again
}

// Close ends the stream cleanly, so a later FailIfOpen has no effect and Pop returns nullptr. On a
// queue still open, FailIfOpen records a QVPSException that Pop throws.
TEST(ChunkQueueTest, CloseEndsAndFailIfOpenFailsOnlyAnOpenStream) {
    QVPS_ChunkQueue closed(1, false);
    closed.Close();
    closed.FailIfOpen();
    EXPECT_EQ(nullptr, closed.Pop());
    QVPS_ChunkQueue open(1, false);
    open.FailIfOpen();
    EXPECT_THROW(open.Pop(), QVPSException);
}

// One chunk already fills a queue of size one, so the producer's second Push blocks. Cancel must
// wake it with false. After that, Pop gives nullptr and Push is refused.
TEST(ChunkQueueTest, CancelReleasesAProducerWaitingForRoom) {
    QVPS_ChunkQueue queue(1, false);
    ASSERT_TRUE(queue.Push(ChunkOf(queue, 1)));
    bool second = true;
    std::thread producer([&] { second = queue.Push(ChunkOf(queue, 2)); });
    queue.Cancel();
    producer.join();
    EXPECT_FALSE(second);
    EXPECT_EQ(nullptr, queue.Pop());
    EXPECT_FALSE(queue.Push(ChunkOf(queue, 3)));
}

// Recycle returns a chunk for reuse, and Fresh hands the same object back reset: used zero, no
// marks, and grown to the size asked for. This is checked both with and without the page flag.
TEST(ChunkQueueTest, RecycledChunksComeBackEmptyWithRoom) {
    for (bool pages : {false, true}) {
        QVPS_ChunkQueue queue(2, pages);
        QVPS_ChunkPtr chunk = ChunkOf(queue, 9);
        chunk->marks.push_back(1);
        QVPS_Chunk* address = chunk.get();
        queue.Recycle(std::move(chunk));
        QVPS_ChunkPtr again = queue.Fresh(100000);
        EXPECT_EQ(address, again.get());
        EXPECT_EQ(0u, again->used);
        EXPECT_TRUE(again->marks.empty());
        ASSERT_GE(again->capacity, 100000u);
        again->data[99999] = 1;  // the whole room is usable
    }
}

// What the caller waiting on a worker's queue meets, however the job ends:
// the chunks it queued, then its own failure (or the queue's when it just
// stopped).
TEST(WorkerThreadTest, TheCallerGetsTheJobsOwnError) {
    // Each case ends the job a different way. expect runs inside the catch and rethrows the
    // exception Pop threw, so its type and content can be checked.
    struct Case {
        const char* what;
        std::function<void(QVPS_ChunkQueue&)> end;
        std::function<void()> expect;  // rethrows what Pop threw
    };
    const Case cases[] = {
        {"memory refused", [](QVPS_ChunkQueue&) { throw std::bad_alloc(); },
         [] { EXPECT_THROW(throw, std::bad_alloc); }},
        {"stream error", [](QVPS_ChunkQueue&) { throw QVPSException(3, u"Where", u"bad content"); },
         [] {
             try {
                 throw;
             } catch (const QVPSException& e) {
                 EXPECT_EQ(3, e.GetErrorCode());
                 EXPECT_EQ(std::u16string(u"bad content"), e.GetText());
             }
         }},
        {"stopped without closing", [](QVPS_ChunkQueue&) {},
         [] {
             try {
                 throw;
             } catch (const QVPSException& e) {
                 EXPECT_EQ(std::u16string(u"producer ended without closing"), e.GetText());
             }
         }},
        {"failed the queue itself", [](QVPS_ChunkQueue& q) {
             q.Fail(std::make_exception_ptr(std::runtime_error("own")));
             throw std::bad_alloc();
         },
         [] { EXPECT_THROW(throw, std::runtime_error); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVPS_ChunkQueue queue(1, false);
        {
            // The worker runs the job on its own thread. If the job throws or returns without
            // closing, the worker fails the queue with the job's exception or a "producer ended
            // without closing" error. This does not happen if the job already ended the queue, as
            // the last case does with its own Fail.
            QVPS_WorkerThread worker([&] {
                ASSERT_TRUE(queue.Push(ChunkOf(queue, 7)));
                c.end(queue);
            }, queue);
            // The pushed chunk arrives first whatever the ending, then the second Pop must throw.
            EXPECT_EQ(7, queue.Pop()->data[0]);
            bool threw = false;
            try {
                queue.Pop();
            } catch (...) {
                threw = true;
                c.expect();
            }
            EXPECT_TRUE(threw);
        }
    }
    // A job that closed its stream has ended it, whatever it does after.
    QVPS_ChunkQueue closed(1, false);
    // Join waits for the job. The job closed the queue before throwing, so the bad_alloc is
    // dropped and Pop sees a clean end.
    QVPS_WorkerThread([&] {
        closed.Close();
        throw std::bad_alloc();
    }, closed).Join();
    EXPECT_EQ(nullptr, closed.Pop());
}

}  // namespace
