/*
 * Chunks take memory from the heap or from whole pages according to their flag; the queue guards
 * its deque, spare list and end state with one mutex and wakes every waiter through one condition
 * variable. Producers call Fresh, fill, Push and end with Close or Fail; consumers Pop or TryPop,
 * then Recycle, or Cancel to stop both sides.
 */
#include "psio/QVPS_ChunkQueue.h"

#include <new>
#include <utility>

#include "platform/PageMemory.h"
#include "psutil/QVPSException.h"

bool QVPS_Chunk::Reserve(uint32_t n) {
    used = 0;
    if (capacity >= n && data != nullptr) return true;
    Free();
    // Free runs while capacity still describes the old array, which releasePages needs.
    data = pages ? static_cast<uint8_t*>(QVPlatform::allocatePages(n)) : QVPSScratchBuffer::Allocate(n);
    capacity = data != nullptr ? n : 0;
    return data != nullptr;
}

void QVPS_Chunk::Free() {
    if (pages)
        QVPlatform::releasePages(data, capacity);
    else
        QVPSScratchBuffer::Release(data);
    data = nullptr;
    used = 0;
    capacity = 0;
}

QVPS_ChunkQueue::QVPS_ChunkQueue(size_t capacity, bool pages) : capacity(capacity), pages(pages) {}

bool QVPS_ChunkQueue::Push(QVPS_ChunkPtr chunk) {
    std::unique_lock<std::mutex> hold(mutex);
    while (!cancelled && capacity != 0 && queued.size() >= capacity) changed.wait(hold);
    if (cancelled) return false;
    queued.push_back(std::move(chunk));
    hold.unlock();
    changed.notify_all();
    return true;
}

void QVPS_ChunkQueue::Close() {
    {
        std::lock_guard<std::mutex> hold(mutex);
        closed = true;
    }
    changed.notify_all();
}

void QVPS_ChunkQueue::Fail(std::exception_ptr error) {
    {
        std::lock_guard<std::mutex> hold(mutex);
        // An earlier Close or Fail wins: a failure after the end is dropped.
        if (!closed) failure = std::move(error);
        closed = true;
    }
    changed.notify_all();
}

void QVPS_ChunkQueue::FailIfOpen() noexcept {
    std::exception_ptr error;
    // The exception is thrown and caught here only to capture it as an exception_ptr.
    try {
        throw QVPSException(0, u"QVPS_ChunkQueue", u"producer ended without closing");
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard<std::mutex> hold(mutex);
    if (!closed) failure = std::move(error);
    closed = true;
    changed.notify_all();
}

QVPS_ChunkPtr QVPS_ChunkQueue::TakeLocked(std::unique_lock<std::mutex>& hold) {
    QVPS_ChunkPtr chunk = std::move(queued.front());
    queued.pop_front();
    hold.unlock();
    // Only a bounded queue has producers waiting for room.
    if (capacity != 0) changed.notify_all();
    return chunk;
}

QVPS_ChunkPtr QVPS_ChunkQueue::Pop() {
    std::unique_lock<std::mutex> hold(mutex);
    while (!cancelled && queued.empty() && !closed) changed.wait(hold);
    if (cancelled) return nullptr;
    if (!queued.empty()) return TakeLocked(hold);
    // Queued chunks go out before the failure, so output pushed before Fail still arrives.
    if (failure) std::rethrow_exception(failure);
    return nullptr;
}

QVPS_ChunkPtr QVPS_ChunkQueue::TryPop(bool& ended) {
    std::unique_lock<std::mutex> hold(mutex);
    ended = false;
    if (!queued.empty()) return TakeLocked(hold);
    if (failure) std::rethrow_exception(failure);
    // Reached only with nothing queued and no failure; ended reports Close or Cancel.
    ended = closed || cancelled;
    return nullptr;
}

void QVPS_ChunkQueue::Cancel() {
    {
        std::lock_guard<std::mutex> hold(mutex);
        cancelled = true;
        // Queued chunks are destroyed, so a consumer gets null after Cancel.
        queued.clear();
    }
    changed.notify_all();
}

bool QVPS_ChunkQueue::Cancelled() {
    std::lock_guard<std::mutex> hold(mutex);
    return cancelled;
}

void QVPS_ChunkQueue::Recycle(QVPS_ChunkPtr chunk) {
    chunk->used = 0;
    chunk->marks.clear();
    std::lock_guard<std::mutex> hold(mutex);
    try {
        spare.push_back(std::move(chunk));
    } catch (...) {
        // No room to keep it: the chunk is freed instead.
    }
}

QVPS_ChunkPtr QVPS_ChunkQueue::Fresh(uint32_t size) {
    QVPS_ChunkPtr chunk;
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (!spare.empty()) {
            chunk = std::move(spare.back());
            spare.pop_back();
        }
    }
    // With no spare, a new chunk is made outside the lock; Reserve keeps a spare's array when it
    // is large enough.
    if (!chunk) chunk.reset(new QVPS_Chunk(pages));
    if (!chunk->Reserve(size)) throw std::bad_alloc();
    return chunk;
}
