#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "psio/QVPSScratchBuffer.h"

// A piece of a byte stream passed between threads. `marks` holds the ends of
// the producer's writes inside it, for a consumer that must replay them one
// by one. Its array comes from QVPSScratchBuffer::Allocate, so that a reader
// may swap it with a stream's buffer, or with `pages` from whole pages:
// chunks made while a conversion's output grows on the heap must not stop
// that block from growing in place.
struct QVPS_Chunk {
    explicit QVPS_Chunk(bool pages) : pages(pages) {}
    ~QVPS_Chunk() { Free(); }
    QVPS_Chunk(const QVPS_Chunk&) = delete;
    QVPS_Chunk& operator=(const QVPS_Chunk&) = delete;

    // Empties the chunk and makes room for n bytes; false when refused.
    bool Reserve(uint32_t n);
    void Free();

    uint8_t* data = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
    std::vector<uint32_t> marks;
    const bool pages;
};

using QVPS_ChunkPtr = std::unique_ptr<QVPS_Chunk>;

// Chunks in order from one producer thread to one consumer thread. With a
// capacity, Push waits while that many chunks are queued; 0 means unbounded.
// The producer ends the stream with Close, or with Fail, whose exception
// the consumer gets after the chunks queued before it. The consumer gives
// up with Cancel: a waiting or later Push returns false at once. Emptied
// chunks can go back through Recycle to be reused by the producer.
class QVPS_ChunkQueue {
public:
    // pages: new chunks take whole pages (see QVPS_Chunk).
    QVPS_ChunkQueue(size_t capacity, bool pages);
    QVPS_ChunkQueue(const QVPS_ChunkQueue&) = delete;
    QVPS_ChunkQueue& operator=(const QVPS_ChunkQueue&) = delete;

    // False (and the chunk dropped) when the consumer has cancelled.
    bool Push(QVPS_ChunkPtr chunk);
    void Close();
    void Fail(std::exception_ptr error);
    // Fails the stream unless it has ended already: the producer's last act
    // on every way out, so that no consumer waits for ever.
    void FailIfOpen() noexcept;

    // The next chunk; null at the end of the stream or after Cancel. Throws
    // the producer's failure once the chunks before it are taken.
    QVPS_ChunkPtr Pop();
    // Like Pop, but never waits: null with `ended` false when nothing is
    // queued yet.
    QVPS_ChunkPtr TryPop(bool& ended);
    void Cancel();
    bool Cancelled();

    void Recycle(QVPS_ChunkPtr chunk);
    // An emptied chunk with room for at least `size` bytes (a reused one or
    // a new one); throws std::bad_alloc when memory is refused.
    QVPS_ChunkPtr Fresh(uint32_t size);

private:
    QVPS_ChunkPtr TakeLocked(std::unique_lock<std::mutex>& hold);

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QVPS_ChunkPtr> queued;
    std::vector<QVPS_ChunkPtr> spare;
    size_t capacity;
    bool pages;
    bool closed = false;
    bool cancelled = false;
    std::exception_ptr failure;
};
