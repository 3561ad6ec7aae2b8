#include "platform/ThreadId.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace QVPlatform {

uint32_t currentThreadId()
{
    // The id is asked for on every lock operation: cache it per thread.
    thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

uint32_t currentProcessId()
{
    static const uint32_t id = static_cast<uint32_t>(::getpid());
    return id;
}

}  // namespace QVPlatform
