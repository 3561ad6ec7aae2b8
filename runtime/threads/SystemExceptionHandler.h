#pragma once

#include <cstdint>
#include <string>

#include "platform/ExceptionRecord.h"

namespace QVS {

// Codes of the exceptions the fault handler reports.
enum : uint32_t {
    ExceptionDatatypeMisalignment = 0x80000002u,
    ExceptionBreakpoint = 0x80000003u,
    ExceptionSingleStep = 0x80000004u,
    ExceptionAccessViolation = 0xC0000005u,
    ExceptionInPageError = 0xC0000006u,
    ExceptionIllegalInstruction = 0xC000001Du,
    ExceptionNoncontinuableException = 0xC0000025u,
    ExceptionInvalidDisposition = 0xC0000026u,
    ExceptionArrayBoundsExceeded = 0xC000008Cu,
    ExceptionFltDenormalOperand = 0xC000008Du,
    ExceptionFltDivideByZero = 0xC000008Eu,
    ExceptionFltInexactResult = 0xC000008Fu,
    ExceptionFltInvalidOperation = 0xC0000090u,
    ExceptionFltOverflow = 0xC0000091u,
    ExceptionFltStackCheck = 0xC0000092u,
    ExceptionFltUnderflow = 0xC0000093u,
    ExceptionIntDivideByZero = 0xC0000094u,
    ExceptionIntOverflow = 0xC0000095u,
    ExceptionPrivInstruction = 0xC0000096u,
    ExceptionStackOverflow = 0xC00000FDu,
    ExceptionDelayLoadModule = 0xC06D007Eu,
    ExceptionDelayLoadProcedure = 0xC06D007Fu,
    ExceptionCppThrow = 0xE06D7363u,
};

// Value of unhandledExceptionFilter: let the normal handling go on.
constexpr int32_t ExceptionContinueSearch = 0;

// The code's heading (ending with a line break), followed with verbose by its
// description; "Unknown exception code: 0x<hex>" for an unknown code.
std::u16string exceptionCodeText(uint32_t code, bool verbose);

// The record in lines: code heading, location, continuability, and what the
// code's parameters say.
std::u16string describeExceptionRecord(const QVPlatform::ExceptionRecord& record);

// The type of an uncaught language exception's object, demangled; otherwise
// "Unknown exception type".
std::string thrownTypeName(const QVPlatform::ExceptionRecord& record);

// Reports the exception as a log event (category "Runtime") and returns
// ExceptionContinueSearch.
int32_t unhandledExceptionFilter(QVPlatform::ExceptionPointers* pointers);

// Runs once; the module calls it when it is loaded. Makes stack capture and
// symbol lookup ready, hooks the processor faults (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE) and the end of the process through an uncaught exception
// (std::terminate). The handlers they replace are kept: a fault is described
// on the standard error stream with async-signal-safe calls only, then the
// previous handler gets it, so the host's own fault handling and the default
// core dump still happen. An uncaught exception is described on the standard
// error stream and dispatched as a log event before the previous terminate
// handler runs.
void installSystemExceptionHandler();

// The record a fault signal stands for (code, faulting instruction, and for
// access violations the kind of access and the data address). Async-signal-
// safe; exposed for tests.
void recordFromSignal(int signal, const void* info, const void* context,
                      QVPlatform::ExceptionRecord& record);

}  // namespace QVS
