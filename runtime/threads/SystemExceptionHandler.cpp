/*
 * Turns processor faults and uncaught language exceptions into readable reports shaped like
 * exception records. Installation saves the previous fault actions and the terminate handler.
 * onFault then builds a record with recordFromSignal, writes the heading, stack and record text to
 * standard error from fixed buffers, and hands the signal on to the previous action. onTerminate
 * builds a language-exception record instead and goes through report, which wraps it in a
 * Win32SystemException, writes it to standard error and dispatches it as a log event. The code
 * table, appendCodeText and appendRecord serve both paths.
 */
#include "threads/SystemExceptionHandler.h"

#include <cxxabi.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <typeinfo>

#include "threads/FixedText.h"
#include "threads/StackTrace.h"
#include "threads/Thread.h"
#include "util/Exceptions.h"
#include "util/LogEvent.h"
#include "util/LogEventDispatcher.h"
#include "util/StringUtils.h"

namespace QVS {

namespace {

using QVPlatform::ExceptionPointers;
using QVPlatform::ExceptionRecord;

// One known code: the heading already ends in a line break, and the description is added only in
// verbose mode.
struct CodeText {
    uint32_t code;
    const char* heading;
    const char* description;
};

// findCode searches this table linearly; any code absent here is printed as unknown, with its hex
// value.
const CodeText codeTexts[] = {
    {ExceptionDatatypeMisalignment, "EXCEPTION_DATATYPE_MISALIGNMENT:\n",
     "The thread tried to read or write data that is misaligned on hardware that does not provide "
     "alignment. For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on "
     "4-byte boundaries, and so on."},
    {ExceptionBreakpoint, "EXCEPTION_BREAKPOINT:\n", "A breakpoint was encountered."},
    {ExceptionSingleStep, "EXCEPTION_SINGLE_STEP:\n",
     "A trace trap or other single-instruction mechanism signaled that one instruction has been "
     "executed."},
    {ExceptionAccessViolation, "EXCEPTION_ACCESS_VIOLATION:\n",
     "The thread tried to read from or write to a virtual address for which it does not have the "
     "appropriate access."},
    {ExceptionInPageError, "EXCEPTION_IN_PAGE_ERROR:\n",
     "The thread tried to access a page that was not present, and the system was unable to load the "
     "page. For example, this exception might occur if a network connection is lost while running a "
     "program over the network."},
    {ExceptionIllegalInstruction, "EXCEPTION_ILLEGAL_INSTRUCTION:\n",
     "The thread tried to execute an invalid instruction."},
    {ExceptionNoncontinuableException, "EXCEPTION_NONCONTINUABLE_EXCEPTION:\n",
     "The thread tried to continue execution after a noncontinuable exception occurred."},
    {ExceptionInvalidDisposition, "EXCEPTION_INVALID_DISPOSITION:\n",
     "An exception handler returned an invalid disposition to the exception dispatcher. Programmers "
     "using a high-level language such as C should never encounter this exception."},
    {ExceptionArrayBoundsExceeded, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED:\n",
     "The thread tried to access an array element that is out of bounds and the underlying hardware "
     "supports bounds checking."},
    {ExceptionFltDenormalOperand, "EXCEPTION_FLT_DENORMAL_OPERAND:\n",
     "One of the operands in a floating-point operation is denormal. A denormal value is one that is "
     "too small to represent as a standard floating-point value."},
    {ExceptionFltDivideByZero, "EXCEPTION_FLT_DIVIDE_BY_ZERO:\n",
     "The thread tried to divide a floating-point value by a floating-point divisor of zero."},
    {ExceptionFltInexactResult, "EXCEPTION_FLT_INEXACT_RESULT:\n",
     "The result of a floating-point operation cannot be represented exactly as a decimal fraction."},
    {ExceptionFltInvalidOperation, "EXCEPTION_FLT_INVALID_OPERATION:\n",
     "This exception represents any floating-point exception not included in this list."},
    {ExceptionFltOverflow, "EXCEPTION_FLT_OVERFLOW:\n",
     "The exponent of a floating-point operation is greater than the magnitude allowed by the "
     "corresponding type."},
    {ExceptionFltStackCheck, "EXCEPTION_FLT_STACK_CHECK:\n",
     "The stack overflowed or underflowed as the result of a floating-point operation."},
    {ExceptionFltUnderflow, "EXCEPTION_FLT_UNDERFLOW:\n",
     "The exponent of a floating-point operation is less than the magnitude allowed by the "
     "corresponding type."},
    {ExceptionIntDivideByZero, "EXCEPTION_INT_DIVIDE_BY_ZERO:\n",
     "The thread tried to divide an integer value by an integer divisor of zero."},
    {ExceptionIntOverflow, "EXCEPTION_INT_OVERFLOW:\n",
     "The result of an integer operation caused a carry out of the most significant bit of the "
     "result."},
    {ExceptionPrivInstruction, "EXCEPTION_PRIV_INSTRUCTION:\n",
     "The thread tried to execute an instruction whose operation is not allowed in the current "
     "machine mode."},
    {ExceptionStackOverflow, "EXCEPTION_STACK_OVERFLOW:\n", "The thread used up its stack."},
    {ExceptionDelayLoadModule, "Delay-loaded module not found:\n", "A delay-loaded DLL was not found."},
    {ExceptionDelayLoadProcedure, "Delay-loaded procedure not found:\n",
     "A function in delay-loaded DLL was not found."},
    {ExceptionCppThrow, "C++ EXCEPTION:\n", "A C++ exception was thrown and not caught."},
};

// Returns the first entry with the code, or null. The result chooses the text and also tells
// appendRecord whether a line break is still owed.
const CodeText* findCode(uint32_t code)
{
    for (const CodeText& c : codeTexts)
        if (c.code == code)
            return &c;
    return nullptr;
}


// Known codes give their heading, plus the description when verbose. Unknown codes give a hex line
// with no closing line break.
void appendCodeText(FixedText& out, uint32_t code, bool verbose)
{
    if (const CodeText* known = findCode(code)) {
        out.put(known->heading);
        if (verbose)
            out.put(known->description);
    } else {
        out.put("Unknown exception code: 0x");
        out.putHex(code);
    }
}

// typeName: the thrown type for language exceptions (found beforehand, as
// finding it allocates).
void appendRecord(FixedText& out, const ExceptionRecord& record, const std::string& typeName)
{
    // Heading only: in both reports the verbose description already appears in the first part.
    appendCodeText(out, record.exceptionCode, false);
    // Only the unknown-code line lacks its own line break.
    if (findCode(record.exceptionCode) == nullptr)
        out.put('\n');
    out.put("at location: 0x");
    out.putHex(record.exceptionAddress);
    out.put('\n');
    // Flags 0 and 1 each get a sentence; any other flag value adds no line.
    if (record.exceptionFlags == 0)
        out.put("This exception is a continuable exception\n");
    else if (record.exceptionFlags == 1)
        out.put("This exception is a noncontinuable exception\n");

    // Clamped, so a record that claims more parameters than the array holds is read no further
    // than the array's end.
    const uint32_t n = record.numberParameters < QVPlatform::ExceptionMaximumParameters
                           ? record.numberParameters
                           : QVPlatform::ExceptionMaximumParameters;
    // Two parameters are read as kind and address: kind 0 is reading and kind 1 is writing. Any
    // other kind, such as the 8 recordFromSignal gives for an instruction fetch, prints only the
    // address part.
    if (record.exceptionCode == ExceptionAccessViolation && n == 2) {
        if (record.exceptionInformation[0] == 0)
            out.put("Access violation while reading data ");
        else if (record.exceptionInformation[0] == 1)
            out.put("Access violation while writing data ");
        out.put("at location: 0x");
        out.putHex(record.exceptionInformation[1]);
        out.put('\n');
    } else if (record.exceptionCode == ExceptionCppThrow) {
        // Signal reports pass an empty name, but their records never carry this code.
        out.put("Exception type: ");
        out.put(typeName);
        out.put('\n');
    } else {
        // Delay-load records carry loader structures that do not exist here;
        // like any other record they are shown by their parameters.
        out.put("Exception Parameters: ");
        // Example: parameters 3 and 7 print as "Exception Parameters: 3; 7; ".
        for (uint32_t i = 0; i < n; ++i) {
            out.putDecimal(record.exceptionInformation[i]);
            out.put("; ");
        }
        out.put('\n');
    }
}

// Only the bytes written so far are converted.
std::u16string widened(const FixedText& text) { return toWide(std::string(text.data(), text.size())); }

}  // namespace

std::u16string exceptionCodeText(uint32_t code, bool verbose)
{
    // 1024 bytes exceed the longest heading and description in the table taken together.
    char buffer[1024];
    FixedText text(buffer, sizeof buffer);
    appendCodeText(text, code, verbose);
    return widened(text);
}

std::u16string describeExceptionRecord(const ExceptionRecord& record)
{
    // The type name is found first, and the buffer grows by its length, so a long name fits beside
    // the fixed text.
    std::string typeName;
    if (record.exceptionCode == ExceptionCppThrow)
        typeName = thrownTypeName(record);
    std::string buffer(1024 + typeName.size(), '\0');
    FixedText text(&buffer[0], buffer.size());
    appendRecord(text, record, typeName);
    return widened(text);
}

std::string thrownTypeName(const ExceptionRecord& record)
{
    // Needs the language-exception code, at least three parameters and a type; onTerminate fills
    // in exactly these.
    if (record.exceptionCode != ExceptionCppThrow || record.numberParameters < 3 ||
        record.thrownType == nullptr)
        return "Unknown exception type";
    const char* mangled = static_cast<const std::type_info*>(record.thrownType)->name();
    int status = -1;
    // Status 0 means success. Otherwise the raw name is kept, and freeing the null result does
    // nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

Win32SystemException::Win32SystemException(uint32_t exceptionCode, ExceptionPointers* pointers)
    : RuntimeException(1), exceptionCode(exceptionCode), pointers(pointers)
{
    // The message holds the verbose code text, then the current Thread's text when there is a
    // Thread; without one it ends at the colon.
    message = exceptionCodeText(exceptionCode, true) + u"\nat location:";
    if (Thread* thread = Thread::current())
        message += toWide(thread->toString()) + u"\n";

    std::ostringstream stack;
    // With processor state the trace starts at the faulting instruction; otherwise it starts in
    // this constructor.
    if (pointers != nullptr && pointers->contextRecord != nullptr)
        StackTrace(static_cast<const void*>(pointers->contextRecord)).write(stack);
    else
        StackTrace().write(stack);  // no processor state: where we are now
    detail = toWide(stack.str()) + u"\n";

    // Chained records, with a bound in case a chain loops.
    const ExceptionRecord* record = pointers != nullptr ? pointers->exceptionRecord : nullptr;
    // Records are joined by one line break, and at most the first 16 of a chain are shown.
    for (int i = 0; record != nullptr && i < 16; record = record->exceptionRecord, ++i) {
        if (i > 0)
            detail += u"\n";
        detail += describeExceptionRecord(*record);
    }
}

namespace {

// Shared by both paths, so the fault report and the log event carry the same sentence.
const char eventText[] = "There is an uncaught exception causing the thread to exit.";

// write may take only part of the data, so the loop resumes after what was taken. It gives up on
// an error or a zero-byte write, since the report has nowhere else to go.
void writeAll(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// The report as it reaches the standard error stream: title, text (which
// holds the exception's message), then the detail on the next line.
void writeReport(const LogEvent& event)
{
    // A line break is added only when the text lacks one, so threadText always starts on its own
    // line.
    std::string text = toNarrow(event.getTitle()) + "\n" + toNarrow(event.text);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    text += toNarrow(event.threadText);
    writeAll(text.data(), text.size());
}

// Without a record the code is 0, which the table does not know, so the report calls it an unknown
// code.
void report(ExceptionPointers* pointers, bool toStandardError)
{
    const uint32_t code = pointers != nullptr && pointers->exceptionRecord != nullptr
                              ? pointers->exceptionRecord->exceptionCode
                              : 0;
    // Built here, so its message and stack trace are taken on the reporting thread.
    Win32SystemException exception(code, pointers);
    LogEventDispatcher* dispatcher = LogEventDispatcher::instance();
    LogEvent event(1, 256, 1, exception, u"Runtime", toWide(eventText), dispatcher->getFlags(),
                   "threads/src/SystemExceptionHandler", 215);
    // Standard error is written before dispatching runs.
    if (toStandardError)
        writeReport(event);
    dispatcher->dispatch(event);
}

}  // namespace

// Reports to the log only, then returns ExceptionContinueSearch, which leaves the outcome to any
// later handler.
int32_t unhandledExceptionFilter(ExceptionPointers* pointers)
{
    report(pointers, false);
    return ExceptionContinueSearch;
}

// Translates a signal into the record form the text functions read. The record is reset first, so
// any field not set below keeps its default.
void recordFromSignal(int signal, const void* infoPointer, const void* context,
                      ExceptionRecord& record)
{
    const auto* info = static_cast<const siginfo_t*>(infoPointer);
    const auto* uc = static_cast<const ucontext_t*>(context);
    record = ExceptionRecord();
    // Zero stands for unknown. Off x86-64 and AArch64 all three stay 0 and the record rests on
    // siginfo alone; on AArch64 errorBits stays 0.
    uint64_t pc = 0;
    uint64_t sp = 0;
    uint64_t errorBits = 0;
#if defined(__x86_64__)
    if (uc != nullptr) {
        pc = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
        sp = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
        errorBits = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_ERR]);
    }
#elif defined(__aarch64__)
    if (uc != nullptr) {
        pc = uc->uc_mcontext.pc;
        sp = uc->uc_mcontext.sp;
    }
#endif
    const int how = info != nullptr ? info->si_code : 0;
    // A signal sent by a process (si_code 0 or below) has a sender where a
    // fault has its address.
    const bool sent = info != nullptr && how <= 0;
    const uint64_t address =
        info != nullptr && !sent ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    // The context's instruction pointer is preferred; si_addr is used only when no context gave
    // one.
    record.exceptionAddress = pc != 0 ? pc : address;

    switch (signal) {
    case SIGSEGV: {
        // An unmapped address within reach of the stack pointer is the guard
        // region below the stack: the thread ran out of stack.
        const uint64_t reach = 64 * 1024;
        // Example: an sp of 0x7fff0000 and an address of 0x7ffe8000 lie 32 KiB apart, within the
        // 64 KiB reach, so the fault counts as a stack overflow.
        const bool nearStack = !sent && sp != 0 && address + reach >= sp && address <= sp + reach;
        record.exceptionCode = nearStack ? ExceptionStackOverflow : ExceptionAccessViolation;
        // A sent SIGSEGV keeps zero parameters, so no fault address is reported for it.
        if (sent)
            break;
        record.numberParameters = 2;
        // Page-fault error bits: 2 a write, 16 an instruction fetch.
        record.exceptionInformation[0] = (errorBits & 16) != 0 ? 8 : (errorBits & 2) != 0 ? 1 : 0;
        record.exceptionInformation[1] = address;
        break;
    }
    case SIGBUS:
        // BUS_ADRALN means a misaligned access; any other bus error, a sent one included, becomes
        // an in-page error.
        record.exceptionCode = how == BUS_ADRALN ? ExceptionDatatypeMisalignment : ExceptionInPageError;
        break;
    case SIGILL:
        // A privileged opcode or register means a privileged instruction; every other code means
        // an illegal one.
        record.exceptionCode = how == ILL_PRVOPC || how == ILL_PRVREG ? ExceptionPrivInstruction
                                                                      : ExceptionIllegalInstruction;
        break;
    case SIGFPE:
        // FPE_INTDIV, and any unlisted or sent code, lands on the default: integer divide by zero.
        // FPE_FLTSUB, a subscript out of range, maps to the bounds code.
        switch (how) {
        case FPE_INTOVF: record.exceptionCode = ExceptionIntOverflow; break;
        case FPE_FLTDIV: record.exceptionCode = ExceptionFltDivideByZero; break;
        case FPE_FLTOVF: record.exceptionCode = ExceptionFltOverflow; break;
        case FPE_FLTUND: record.exceptionCode = ExceptionFltUnderflow; break;
        case FPE_FLTRES: record.exceptionCode = ExceptionFltInexactResult; break;
        case FPE_FLTINV: record.exceptionCode = ExceptionFltInvalidOperation; break;
        case FPE_FLTSUB: record.exceptionCode = ExceptionArrayBoundsExceeded; break;
        default: record.exceptionCode = ExceptionIntDivideByZero; break;
        }
        break;
    default:
        // Code 0 is not in the table, so it is shown as an unknown code.
        record.exceptionCode = 0;
        break;
    }
}

namespace {

// previousActions is indexed like this array, and restorePrevious relies on that.
const int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
struct sigaction previousActions[4];
// Set by the first fault and never cleared, so a process prints at most one fault report.
std::atomic<bool> reporting{false};
// Static rather than on the stack, which may be a small alternate signal stack; onFault uses it
// twice in turn.
char reportBuffer[8192];
// Saved at installation; onTerminate calls it once its own report is done.
std::terminate_handler previousTerminate = nullptr;

// Puts back the pre-installation action for this one signal; the other signals keep onFault.
void restorePrevious(int signal)
{
    for (size_t i = 0; i < sizeof faultSignals / sizeof faultSignals[0]; ++i)
        if (faultSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
}

// Only async-signal-safe work in here: fixed buffers, write(2), the stack
// capture made ready at installation, symbol lookups that never allocate,
// and the thread's text prepared when its Thread was made. Each part is written as soon as it
// is known, so a report cut short still shows what came before.
void onFault(int signal, siginfo_t* info, void* context)
{
    // First of all: a fault inside the report, or on another thread meanwhile,
    // goes straight to the previous handler.
    restorePrevious(signal);
    // exchange tests and sets the flag in one step, so of several threads faulting at once only
    // one writes a report.
    if (!reporting.exchange(true)) {
        ExceptionRecord record;
        recordFromSignal(signal, info, context, record);

        // The log event the fault stands for: title, text with the
        // exception's message, then its detail: the stack and the record.
        FixedText text(reportBuffer, sizeof reportBuffer);
        text.put("Runtime:Win32SystemException\n");
        text.put(eventText);
        text.put('\n');
        appendCodeText(text, record.exceptionCode, true);
        text.put("\nat location:");
        // Null when the current thread has no prepared text; the colon then stands alone.
        if (const char* thread = Thread::preparedTextOfCurrent())
            text.put(thread);
        text.put('\n');
        // Written before the stack, so this part is already out if capture or lookup faults.
        writeAll(text.data(), text.size());

        StackTrace(static_cast<const void*>(context)).write(STDERR_FILENO);

        // The head has already been written, so the buffer is reused from its start.
        FixedText tail(reportBuffer, sizeof reportBuffer);
        tail.put('\n');
        // No type name is passed, because signal records never carry the language-exception code.
        appendRecord(tail, record, std::string());
        writeAll(tail.data(), tail.size());
    }
    // A signal sent by a process is sent again; a faulting instruction faults
    // again when we return, now meeting the previous handler.
    if (info == nullptr || info->si_code <= 0)
        ::raise(signal);
}

// An exception that nobody catches ends here before the process aborts: the
// report goes to the standard error stream, as for a fault, and to the log.
void onTerminate()
{
    // Only the first terminate in the process reports; a later one goes straight to the previous
    // handler.
    static std::atomic<bool> reported{false};
    // Null when terminate was reached with no active exception, and then nothing is reported.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type != nullptr && !reported.exchange(true)) {
        // report allocates and dispatches, and either may throw. Anything thrown is dropped, so
        // the terminate chain still runs.
        try {
            ExceptionRecord record;
            record.exceptionCode = ExceptionCppThrow;
            // Flags 1 prints as noncontinuable, and three parameters meet thrownTypeName's
            // minimum.
            record.exceptionFlags = 1;
            record.numberParameters = 3;
            record.exceptionInformation[0] = 0x19930520;  // the language runtime's magic
            record.thrownType = type;
            // With no context, the stack trace is taken where the report is made.
            ExceptionPointers pointers{&record, nullptr};
            report(&pointers, true);
        } catch (...) {
        }
    }
    // If the previous handler returns, abort still ends the process.
    if (previousTerminate != nullptr)
        previousTerminate();
    std::abort();
}

}  // namespace

// The setup runs once per process, on the first call; later calls do nothing.
void installSystemExceptionHandler()
{
    static const bool installed = [] {
        // Done before any handler is live, so the first capture and lookup have already done their
        // allocating.
        StackTrace::prime();
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onFault;
        // SA_SIGINFO gives onFault the siginfo and the processor context. SA_ONSTACK runs it on
        // the thread's alternate stack when the thread has one, so a stack overflow can still be
        // reported.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // Each previous action is kept at the same index as its signal.
        for (size_t i = 0; i < sizeof faultSignals / sizeof faultSignals[0]; ++i)
            ::sigaction(faultSignals[i], &action, &previousActions[i]);
        previousTerminate = std::set_terminate(onTerminate);
        return true;
    }();
    (void)installed;
}

}  // namespace QVS
