#include "xml/inc/QV_XMLObjectPool.h"

#include <atomic>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define QV_XML_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_XML_POOL_BYPASS 1
#endif
#endif

namespace {

// Tree objects hold pointers and 64-bit numbers at most: 8-byte steps fit
// them without padding each to 16.
constexpr std::size_t kGranule = 8;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGranule;
// Large enough to come straight from the system and go straight back.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

struct FreeObject {
    FreeObject* next;
};

struct alignas(kGranule) Block {
    Block* next;
};

struct Pool {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    FreeObject* freeLists[kClasses] = {};
    Block* blocks = nullptr;   // newest first; the carving happens in the newest
    char* cursor = nullptr;
    char* limit = nullptr;
    std::size_t live = 0;
    std::size_t blockCount = 0;
};

// Never destroyed: objects may be deleted during static destruction.
Pool& pool()
{
    static Pool* instance = new Pool;
    return *instance;
}

class Lock {
public:
    explicit Lock(Pool& p) : p(p)
    {
        while (p.busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~Lock() { p.busy.clear(std::memory_order_release); }

private:
    Pool& p;
};

std::size_t classOf(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / kGranule;
}

void* carve(Pool& p, std::size_t bytes)
{
    if (static_cast<std::size_t>(p.limit - p.cursor) < bytes) {
        // Through the global operator new, so that heap accounting sees it.
        void* memory = ::operator new(kBlockBytes);
        Block* block = static_cast<Block*>(memory);
        block->next = p.blocks;
        p.blocks = block;
        ++p.blockCount;
        p.cursor = static_cast<char*>(memory) + sizeof(Block);
        p.limit = static_cast<char*>(memory) + kBlockBytes;
    }
    void* object = p.cursor;
    p.cursor += bytes;
    return object;
}

// Everything is free: all blocks but the newest go back; that one is carved
// again from its start.
void reset(Pool& p)
{
    for (FreeObject*& list : p.freeLists)
        list = nullptr;
    if (p.blocks == nullptr)
        return;
    Block* kept = p.blocks;
    for (Block* block = kept->next; block != nullptr;) {
        Block* next = block->next;
        ::operator delete(block);
        block = next;
    }
    kept->next = nullptr;
    p.blockCount = 1;
    p.cursor = reinterpret_cast<char*>(kept) + sizeof(Block);
    p.limit = reinterpret_cast<char*>(kept) + kBlockBytes;
}

}  // namespace

void* QV_XMLObjectPool::Allocate(std::size_t size)
{
#ifndef QV_XML_POOL_BYPASS
    if (size <= kLargest) {
        Pool& p = pool();
        const std::size_t index = classOf(size);
        Lock lock(p);
        void* object;
        if (FreeObject* reused = p.freeLists[index]) {
            p.freeLists[index] = reused->next;
            object = reused;
        } else {
            object = carve(p, (index + 1) * kGranule);
        }
        ++p.live;
        return object;
    }
#endif
    return ::operator new(size);
}

void QV_XMLObjectPool::Free(void* object, std::size_t size) noexcept
{
    if (object == nullptr)
        return;
#ifndef QV_XML_POOL_BYPASS
    if (size <= kLargest) {
        Pool& p = pool();
        const std::size_t index = classOf(size);
        Lock lock(p);
        if (--p.live == 0) {
            reset(p);
            return;
        }
        FreeObject* freed = static_cast<FreeObject*>(object);
        freed->next = p.freeLists[index];
        p.freeLists[index] = freed;
        return;
    }
#endif
    ::operator delete(object);
}

std::size_t QV_XMLObjectPool::BlockCount()
{
    Pool& p = pool();
    Lock lock(p);
    return p.blockCount;
}
