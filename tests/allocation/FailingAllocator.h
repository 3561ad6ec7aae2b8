#pragma once

#include <cstdint>

// Every allocation of the test program passes through here: the global
// operator new, the malloc family and the page mappings as the project's
// libraries call them, and the blocks and large buffers the element pool
// takes from the system as pages (its objects one by one only in the
// address sanitizer's build, where each takes a marker from operator new).
// While a Refusal lives, the allocations of its thread are numbered from 1,
// and so, each in a count of its own, are those of every other thread: a
// test makes its Refusal on the thread that runs the operation (its own
// thread where it needs a given stack) and starts no other, so they are the
// workers the operation under test started (a parser or a flate worker),
// numbered from 1 in the order of their first allocation. The allocation numbered `refuse` on the chosen
// thread fails as the system's would: operator new and the pool throw
// std::bad_alloc, malloc and its kin return null, a mapping fails.
// QUORIN_REFUSAL_TRACE=N in the environment prints the stack of the
// allocation refused as number N.
//
// The program also behaves as if it may use two processors at least, so
// that the readers and writers start their workers wherever it runs, even
// on one processor or pinned to one.
namespace allocfail {

class Refusal {
public:
    // worker: 0 for the calling thread, else the number of a worker.
    explicit Refusal(uint64_t refuse, int worker = 0);
    ~Refusal();
    Refusal(const Refusal&) = delete;
    Refusal& operator=(const Refusal&) = delete;

    // Whether the numbered allocation came (and failed).
    bool Refused() const;
    // How many workers allocated so far.
    int Workers() const;
};

// Allocations not freed yet, of every thread and kind.
int64_t Live();

}  // namespace allocfail
