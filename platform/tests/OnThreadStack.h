#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <functional>

// Runs f on a thread of its own with a stack of the given size, as embedding
// hosts and interpreters give their threads; running out of it ends the test
// program. The stack is mapped here, with a page below it that faults, as
// the C library maps its own: asked for a size, the library may instead hand
// out a larger stack that an earlier thread left in its cache, and the test
// would not run on the size it names.
inline void RunOnThreadStack(size_t bytes, const std::function<void()>& f)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    bytes = (bytes + page - 1) / page * page;
    void* mapped = mmap(nullptr, page + bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const guard = static_cast<char*>(mapped);
    bool started = false;
    if (mprotect(guard, page, PROT_NONE) == 0) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_t thread;
        auto call = [](void* p) -> void* {
            (*static_cast<const std::function<void()>*>(p))();
            return nullptr;
        };
        started = pthread_attr_setstack(&attr, guard + page, bytes) == 0 &&
                  pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&f)) == 0;
        if (started)
            pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
    }
    munmap(mapped, page + bytes);
    EXPECT_TRUE(started) << "no thread with a stack of " << bytes << " bytes";
}
