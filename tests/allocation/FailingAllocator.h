#pragma once

#include <cstdint>

// Every allocation of the test program passes through here: the global
// operator new, the malloc family as the project's libraries call it, and the
// blocks and large buffers the element pool takes from the system as pages
// (its objects one by one only in the address sanitizer's build, where each
// takes a marker from operator new). While a Refusal lives, the allocations
// of its thread are numbered from 1 and the one numbered `refuse` fails as
// the system's would: operator new and the pool throw std::bad_alloc, malloc
// and its kin return null. QUORIN_REFUSAL_TRACE=N in the environment prints
// the stack of the allocation refused as number N.
namespace allocfail {

class Refusal {
public:
    explicit Refusal(uint64_t refuse);
    ~Refusal();
    Refusal(const Refusal&) = delete;
    Refusal& operator=(const Refusal&) = delete;

    // Whether the numbered allocation came (and failed).
    bool Refused() const;
};

// Allocations not freed yet, of every thread and kind.
int64_t Live();

}  // namespace allocfail
