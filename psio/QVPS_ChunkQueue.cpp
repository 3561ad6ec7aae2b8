#include "psio/QVPS_ChunkQueue.h"

#include <new>
#include <utility>

#include "psutil/QVPSException.h"

QVPS_ChunkQueue::QVPS_ChunkQueue(size_t capacity) : capacity(capacity) {}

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
        if (!closed) failure = std::move(error);
        closed = true;
    }
    changed.notify_all();
}

void QVPS_ChunkQueue::FailIfOpen() noexcept {
    std::exception_ptr error;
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
    if (capacity != 0) changed.notify_all();
    return chunk;
}

QVPS_ChunkPtr QVPS_ChunkQueue::Pop() {
    std::unique_lock<std::mutex> hold(mutex);
    while (!cancelled && queued.empty() && !closed) changed.wait(hold);
    if (cancelled) return nullptr;
    if (!queued.empty()) return TakeLocked(hold);
    if (failure) std::rethrow_exception(failure);
    return nullptr;
}

QVPS_ChunkPtr QVPS_ChunkQueue::TryPop(bool& ended) {
    std::unique_lock<std::mutex> hold(mutex);
    ended = false;
    if (!queued.empty()) return TakeLocked(hold);
    if (failure) std::rethrow_exception(failure);
    ended = closed || cancelled;
    return nullptr;
}

void QVPS_ChunkQueue::Cancel() {
    {
        std::lock_guard<std::mutex> hold(mutex);
        cancelled = true;
        queued.clear();
    }
    changed.notify_all();
}

bool QVPS_ChunkQueue::Cancelled() {
    std::lock_guard<std::mutex> hold(mutex);
    return cancelled;
}

void QVPS_ChunkQueue::Recycle(QVPS_ChunkPtr chunk) {
    chunk->bytes.used = 0;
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
    if (!chunk) chunk.reset(new QVPS_Chunk());
    if (!chunk->bytes.Reserve(size)) throw std::bad_alloc();
    return chunk;
}
