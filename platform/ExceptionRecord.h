#pragma once

#include <cstdint>

namespace QVPlatform {

constexpr uint32_t ExceptionMaximumParameters = 15;

// What the fault handler knows of one exception: its code, flags (0
// continuable, 1 not), the faulting instruction, and code-specific parameters.
struct ExceptionRecord {
    uint32_t exceptionCode = 0;
    uint32_t exceptionFlags = 0;
    ExceptionRecord* exceptionRecord = nullptr;  // a nested record, if any
    uint64_t exceptionAddress = 0;
    uint32_t numberParameters = 0;
    uint64_t exceptionInformation[ExceptionMaximumParameters] = {};
    // The thrown object's type, for uncaught language exceptions (the
    // runtime's type information); null otherwise.
    const void* thrownType = nullptr;
};

// The record and the processor state at the fault (a ucontext_t from the
// signal, or null when there is none).
struct ExceptionPointers {
    ExceptionRecord* exceptionRecord = nullptr;
    void* contextRecord = nullptr;
};

}  // namespace QVPlatform
