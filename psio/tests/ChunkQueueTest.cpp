#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "psio/QVPS_ChunkQueue.h"
#include "psutil/QVPSException.h"

namespace {

QVPS_ChunkPtr ChunkOf(QVPS_ChunkQueue& queue, uint8_t byte) {
    QVPS_ChunkPtr chunk = queue.Fresh(16);
    chunk->data[0] = byte;
    chunk->used = 1;
    return chunk;
}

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

TEST(ChunkQueueTest, CloseEndsAndFailIfOpenFailsOnlyAnOpenStream) {
    QVPS_ChunkQueue closed(1, false);
    closed.Close();
    closed.FailIfOpen();
    EXPECT_EQ(nullptr, closed.Pop());
    QVPS_ChunkQueue open(1, false);
    open.FailIfOpen();
    EXPECT_THROW(open.Pop(), QVPSException);
}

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

}  // namespace
