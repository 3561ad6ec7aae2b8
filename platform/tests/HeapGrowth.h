#pragma once

#include <malloc.h>

// Bytes of the C library's heap that each of `runs` calls of fn leaves in
// use, after as many calls again to settle caches. Under a sanitizer the
// heap is the sanitizer's: this then reads 0.
template <class Fn>
double heapLeftPerCall(Fn fn, int runs = 1500)
{
    for (int i = 0; i < runs / 10; ++i)
        fn();
    const auto before = static_cast<long long>(mallinfo2().uordblks);
    for (int i = 0; i < runs; ++i)
        fn();
    return double(static_cast<long long>(mallinfo2().uordblks) - before) / runs;
}
