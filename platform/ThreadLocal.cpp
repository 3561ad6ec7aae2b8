/*
 * Maps per-thread slots onto POSIX thread keys, with each index being the key cast to 32 bits.
 * TlsOutOfIndexes marks a failed allocation, and every other call refuses it instead of passing it
 * to the library.
 */
#include "platform/ThreadLocal.h"

#include <pthread.h>

namespace QVPlatform {

TlsIndex tlsAlloc(void (*onThreadExit)(void*))
{
    pthread_key_t key;
    if (pthread_key_create(&key, onThreadExit) != 0)
        return TlsOutOfIndexes;
    return static_cast<TlsIndex>(key);
}

bool tlsFree(TlsIndex index)
{
    return index != TlsOutOfIndexes && pthread_key_delete(static_cast<pthread_key_t>(index)) == 0;
}

void* tlsGetValue(TlsIndex index)
{
    if (index == TlsOutOfIndexes)
        return nullptr;
    return pthread_getspecific(static_cast<pthread_key_t>(index));
}

bool tlsSetValue(TlsIndex index, void* value)
{
    return index != TlsOutOfIndexes &&
           pthread_setspecific(static_cast<pthread_key_t>(index), value) == 0;
}

}  // namespace QVPlatform
