#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "psio/QVPS_ChunkQueue.h"
#include "psutil/QVPSException.h"

namespace {

QVPS_ChunkPtr ChunkOf(QVPS_ChunkQueue& queue, uint8_t byte) {
    QVPS_ChunkPtr chunk = queue.Fresh(16);
    chunk->bytes.data[0] = byte;
    chunk->bytes.used = 1;
    return chunk;
}

TEST(ChunkQueueTest, FailureArrivesAfterTheChunksBeforeIt) {
    QVPS_ChunkQueue queue(0);
    ASSERT_TRUE(queue.Push(ChunkOf(queue, 1)));
    ASSERT_TRUE(queue.Push(ChunkOf(queue, 2)));
    queue.Fail(std::make_exception_ptr(std::runtime_error("broken")));
    queue.FailIfOpen();  // ended already: changes nothing
    EXPECT_EQ(1, queue.Pop()->bytes.data[0]);
    bool ended = true;
    EXPECT_EQ(2, queue.TryPop(ended)->bytes.data[0]);
    EXPECT_THROW(queue.Pop(), std::runtime_error);
    EXPECT_THROW(queue.TryPop(ended), std::runtime_error);  // and again
}

TEST(ChunkQueueTest, CloseEndsAndFailIfOpenFailsOnlyAnOpenStream) {
    QVPS_ChunkQueue closed(1);
    closed.Close();
    closed.FailIfOpen();
    EXPECT_EQ(nullptr, closed.Pop());
    QVPS_ChunkQueue open(1);
    open.FailIfOpen();
    EXPECT_THROW(open.Pop(), QVPSException);
}

TEST(ChunkQueueTest, CancelReleasesAProducerWaitingForRoom) {
    QVPS_ChunkQueue queue(1);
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
    QVPS_ChunkQueue queue(2);
    QVPS_ChunkPtr chunk = ChunkOf(queue, 9);
    chunk->marks.push_back(1);
    QVPS_Chunk* address = chunk.get();
    queue.Recycle(std::move(chunk));
    QVPS_ChunkPtr again = queue.Fresh(1000);
    EXPECT_EQ(address, again.get());
    EXPECT_EQ(0u, again->bytes.used);
    EXPECT_TRUE(again->marks.empty());
    EXPECT_GE(again->bytes.capacity, 1000u);
}

}  // namespace
