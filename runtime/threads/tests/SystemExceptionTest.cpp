#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/ExceptionRecord.h"
#include "threads/StackTrace.h"
#include "threads/SymbolLookup.h"
#include "threads/SystemExceptionHandler.h"
#include "threads/Thread.h"
#include "util/Exceptions.h"
#include "util/LogEvent.h"
#include "util/LogEventDispatcher.h"

using namespace QVS;
using QVPlatform::ExceptionPointers;
using QVPlatform::ExceptionRecord;

namespace {

ExceptionRecord makeRecord(uint32_t code, uint64_t address, uint32_t flags,
                           std::vector<uint64_t> parameters)
{
    ExceptionRecord r;
    r.exceptionCode = code;
    r.exceptionAddress = address;
    r.exceptionFlags = flags;
    r.numberParameters = static_cast<uint32_t>(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        r.exceptionInformation[i] = parameters[i];
    return r;
}

// gcc announces the address sanitizer with a macro, clang only through
// __has_feature (which gcc 12 lacks, hence the nesting).
#if defined(__SANITIZE_ADDRESS__)
#define QUORIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORIN_TEST_ASAN 1
#endif
#endif
#if defined(QUORIN_TEST_ASAN)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The process ends as the fault would have ended it without our handler: by
// the signal's default action, or, under the address sanitizer (whose handler
// we chain to), by its failure exit.
struct EndsByFault {
    int signal;
    bool operator()(int status) const
    {
        if (sanitized && WIFEXITED(status))
            return WEXITSTATUS(status) != 0;
        return WIFSIGNALED(status) && WTERMSIG(status) == signal;
    }
};

}  // namespace

TEST(SystemException, CodeTexts)
{
    EXPECT_EQ(u"EXCEPTION_INT_DIVIDE_BY_ZERO:\n"
              u"The thread tried to divide an integer value by an integer divisor of zero.",
              exceptionCodeText(0xC0000094, true));
    EXPECT_EQ(u"EXCEPTION_INT_DIVIDE_BY_ZERO:\n", exceptionCodeText(0xC0000094, false));
    EXPECT_EQ(u"EXCEPTION_STACK_OVERFLOW:\nThe thread used up its stack.", exceptionCodeText(0xC00000FD, true));
    EXPECT_EQ(u"Delay-loaded module not found:\n", exceptionCodeText(0xC06D007E, false));
    for (bool verbose : {false, true})
        EXPECT_EQ(u"Unknown exception code: 0xC0000409", exceptionCodeText(0xC0000409, verbose));
    EXPECT_EQ(u"Unknown exception code: 0x0", exceptionCodeText(0, true));
}

TEST(SystemException, DescribesRecords)
{
    struct Case {
        ExceptionRecord record;
        const char16_t* text;
    };
    const Case cases[] = {
        {makeRecord(0xC0000005, 0x100000000, 0, {0, 0}),
         u"EXCEPTION_ACCESS_VIOLATION:\nat location: 0x100000000\n"
         u"This exception is a continuable exception\n"
         u"Access violation while reading data at location: 0x0\n"},
        {makeRecord(0xC0000005, 0x401000, 1, {1, 0xABCDEF0123}),
         u"EXCEPTION_ACCESS_VIOLATION:\nat location: 0x401000\n"
         u"This exception is a noncontinuable exception\n"
         u"Access violation while writing data at location: 0xABCDeF0123\n"},
        // Neither reading nor writing: only the address.
        {makeRecord(0xC0000005, 0x10, 2, {8, 0x20}),
         u"EXCEPTION_ACCESS_VIOLATION:\nat location: 0x10\nat location: 0x20\n"},
        {makeRecord(0xC0000409, 0x7f, 0, {12, 34}),
         u"Unknown exception code: 0xC0000409\nat location: 0x7F\n"
         u"This exception is a continuable exception\nException Parameters: 12; 34; \n"},
        {makeRecord(0xC0000094, 0x1, 0, {}),
         u"EXCEPTION_INT_DIVIDE_BY_ZERO:\nat location: 0x1\n"
         u"This exception is a continuable exception\nException Parameters: \n"},
        // An access violation with another parameter count lists them.
        {makeRecord(0xC0000005, 0x1, 0, {18446744073709551615u}),
         u"EXCEPTION_ACCESS_VIOLATION:\nat location: 0x1\n"
         u"This exception is a continuable exception\nException Parameters: 18446744073709551615; \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(c.text), describeExceptionRecord(c.record));

    ExceptionRecord thrown = makeRecord(0xE06D7363, 0x2, 1, {0x19930520, 0, 0});
    thrown.thrownType = &typeid(std::runtime_error);
    EXPECT_EQ(u"C++ EXCEPTION:\nat location: 0x2\nThis exception is a noncontinuable exception\n"
              u"Exception type: std::runtime_error\n",
              describeExceptionRecord(thrown));
}

TEST(SystemException, ThrownTypeName)
{
    ExceptionRecord thrown = makeRecord(0xE06D7363, 0, 1, {0x19930520, 0, 0});
    thrown.thrownType = &typeid(std::vector<int>);
    EXPECT_EQ("std::vector<int, std::allocator<int> >", thrownTypeName(thrown));
    thrown.numberParameters = 2;
    EXPECT_EQ("Unknown exception type", thrownTypeName(thrown));
    thrown.numberParameters = 3;
    thrown.thrownType = nullptr;
    EXPECT_EQ("Unknown exception type", thrownTypeName(thrown));
    EXPECT_EQ("Unknown exception type", thrownTypeName(makeRecord(0xC0000005, 0, 0, {0, 0})));
}

TEST(SystemException, MessageNamesTheCurrentThreadAndDetailHoldsEveryRecord)
{
    ExceptionRecord inner = makeRecord(0xC0000094, 0x5, 0, {});
    ExceptionRecord outer = makeRecord(0xC0000005, 0x100000000, 0, {0, 0});
    outer.exceptionRecord = &inner;
    ExceptionPointers pointers{&outer, nullptr};

    std::thread([&] {
        Win32SystemException e(0xC0000005, &pointers);
        const std::u16string head = exceptionCodeText(0xC0000005, true) + u"\nat location:";
        EXPECT_EQ(head, e.getMessage());  // no thread object here
        EXPECT_EQ(1, e.getCode());
        const std::u16string records =
            describeExceptionRecord(outer) + u"\n" + describeExceptionRecord(inner);
        const std::u16string& detail = e.getDetail();
        ASSERT_GE(detail.size(), records.size());
        EXPECT_EQ(records, detail.substr(detail.size() - records.size()));
        EXPECT_EQ(u"Win32SystemException: " + head + detail, e.toString());
    }).join();

    initializeThreads();
    Win32SystemException onMain(0xC0000094, &pointers);
    const std::u16string& m = onMain.getMessage();
    const std::u16string tail = u"at location:Thread[,5,system]\n";
    ASSERT_GE(m.size(), tail.size());
    EXPECT_EQ(tail, m.substr(m.size() - tail.size()));
}

namespace {

struct Recorder : LogEventListener {
    void handleEvent(LogEvent& event) override { events.push_back(event); }
    std::vector<LogEvent> events;
};

}  // namespace

TEST(SystemException, FilterReportsALogEventAndContinuesTheSearch)
{
    ExceptionRecord record = makeRecord(0xC0000005, 0x100000000, 0, {0, 0});
    ExceptionPointers pointers{&record, nullptr};
    Recorder recorder;
    LogEventDispatcher::instance()->addListener(&recorder);
    const int32_t result = unhandledExceptionFilter(&pointers);
    LogEventDispatcher::instance()->removeListener(&recorder);

    EXPECT_EQ(ExceptionContinueSearch, result);
    ASSERT_EQ(1u, recorder.events.size());
    const LogEvent& e = recorder.events[0];
    EXPECT_EQ(1, e.kind);
    EXPECT_EQ(256, e.level);
    EXPECT_EQ(1, e.code);
    EXPECT_EQ(u"Runtime:Win32SystemException", e.getTitle());
    EXPECT_EQ(0u, e.text.find(u"There is an uncaught exception causing the thread to exit.\n"
                              u"EXCEPTION_ACCESS_VIOLATION:\n"));
    EXPECT_EQ(u"threads/src/SystemExceptionHandler", e.sourceFile);
    EXPECT_EQ(215, e.line);
    const std::u16string description = describeExceptionRecord(record);
    ASSERT_GE(e.threadText.size(), description.size());
    EXPECT_EQ(description, e.threadText.substr(e.threadText.size() - description.size()));
}

TEST(SystemException, SignalsMapToExceptionCodes)
{
    struct Case {
        int signal;
        int how;
        uint32_t code;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGBUS, BUS_ADRALN, 0x80000002},
        {SIGBUS, BUS_ADRERR, 0xC0000006},   {SIGILL, ILL_ILLOPC, 0xC000001D},
        {SIGILL, ILL_PRVOPC, 0xC0000096},   {SIGFPE, FPE_INTDIV, 0xC0000094},
        {SIGFPE, FPE_INTOVF, 0xC0000095},   {SIGFPE, FPE_FLTDIV, 0xC000008E},
        {SIGFPE, FPE_FLTINV, 0xC0000090},
    };
    for (const Case& c : cases) {
        siginfo_t info{};
        info.si_signo = c.signal;
        info.si_code = c.how;
        info.si_addr = reinterpret_cast<void*>(0x1234);
        ExceptionRecord record;
        recordFromSignal(c.signal, &info, nullptr, record);
        EXPECT_EQ(c.code, record.exceptionCode) << c.signal << "/" << c.how;
        EXPECT_EQ(0x1234u, record.exceptionAddress);  // without a context: the signal's address
        if (c.signal == SIGSEGV) {
            EXPECT_EQ(2u, record.numberParameters);
            EXPECT_EQ(0x1234u, record.exceptionInformation[1]);
        }
    }
}

namespace {

// Built with debug information in the Debug and RelWithDebInfo builds.
#define QUORIN_THIS_FILE "'[^']*SystemExceptionTest\\.cpp'"
#if QUORIN_TEST_EXPECTS_LINES
#define QUORIN_LINE_OF_THIS_FILE " @ [0-9]+ " QUORIN_THIS_FILE
#else
#define QUORIN_LINE_OF_THIS_FILE ""
#endif

__attribute__((noinline)) int localFunction(int x)
{
    volatile int y = x;
    return y + 1;
}

__attribute__((noinline)) int depthThenCapture(int depth, int& count)
{
    volatile int frame[4] = {depth};  // a real frame per level, no tail call
    if (depth > 0)
        return depthThenCapture(depth - 1, count) + frame[0];
    StackTrace here;
    count = here.getCount();
    return frame[0];
}

}  // namespace

TEST(StackTrace, CapturesAtMost255Frames)
{
    StackTrace shallow;
    EXPECT_GT(shallow.getCount(), 0);
    int count = 0;
    depthThenCapture(400, count);
    EXPECT_EQ(StackTrace::MaxFrames, count);

    EXPECT_EQ(0, StackTrace(static_cast<const void*>(nullptr)).getCount());
    // Symbols are found where the dynamic symbol table has them.
    EXPECT_EQ(0u, StackTrace::symbolize(reinterpret_cast<void*>(&abi::__cxa_demangle)).find("__cxa_demangle"));
    EXPECT_EQ("", StackTrace::symbolize(nullptr));
    std::string text = shallow.toText();
    EXPECT_EQ(static_cast<size_t>(shallow.getCount()), std::count(text.begin(), text.end(), '\n'));
}

TEST(StackTrace, SymbolizeNamesLocalFunctionsWithTheirSourceLine)
{
    const std::string text = StackTrace::symbolize(reinterpret_cast<void*>(&localFunction));
    EXPECT_EQ(0u, text.find("(anonymous namespace)::localFunction(int)")) << text;
#if QUORIN_TEST_EXPECTS_LINES
    EXPECT_NE(std::string::npos, text.find(" @ ")) << text;
    EXPECT_EQ("SystemExceptionTest.cpp'", text.substr(text.size() - 24)) << text;
#endif
}

TEST(StackTrace, SymbolizeFindsLibrariesLoadedAfterTheFirstLookup)
{
    EXPECT_NE("", StackTrace::symbolize(reinterpret_cast<void*>(&localFunction)));
    void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    void* function = dlsym(library, "zlibVersion");
    ASSERT_NE(nullptr, function);
    EXPECT_EQ(0u, StackTrace::symbolize(function).find("zlibVersion"));
    dlclose(library);
}

namespace {

// Faults the undefined-behaviour checks of a sanitizer build do not see
// coming: a store to a low unmapped address, a division in assembly.
__attribute__((noinline)) void writeNowhere()
{
    volatile int* volatile nowhere = reinterpret_cast<int*>(16);
    *nowhere = 1;
}

volatile int recursionLimit = 1 << 30;
volatile int recursionResult = 0;

__attribute__((noinline)) int recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= recursionLimit)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

// The room a fault report has for its symbol lookups is that of the
// alternate signal stack the thread runs its handler on, and a host may have
// set that up: the address sanitizer gives every thread one sized after the
// processor's signal frame, which may leave less than the lookups need (the
// stack lines are then empty, by design). Tests that expect names give the
// faulting thread a stack of known size instead; it stays mapped, as the
// process ends by the fault. A child that cannot have it aborts, which no
// test here expects.
void runHandlersOnAlternateStackOf(size_t bytes)
{
    void* stack = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    stack_t given{};
    given.ss_sp = stack;
    given.ss_size = bytes;
    if (stack == MAP_FAILED || sigaltstack(&given, nullptr) != 0)
        std::abort();
}

// The size of the stack the module gives a thread it adopts.
constexpr size_t ampleStackBytes = 256 * 1024;

}  // namespace

TEST(SystemExceptionDeathTest, RealFaultsAreDescribedAndStillEndTheProcess)
{
    installSystemExceptionHandler();
    initializeThreads();
    // The report names the thread as it was when the fault came, then the
    // faulting function first, with its source line where the build has it.
    EXPECT_EXIT(
        {
            runHandlersOnAlternateStackOf(ampleStackBytes);
            Thread::current()->setPriority(3);
            writeNowhere();
        },
        EndsByFault{SIGSEGV},
        "Runtime:Win32SystemException\n"
        "There is an uncaught exception causing the thread to exit.\n"
        "EXCEPTION_ACCESS_VIOLATION:\n"
        "The thread tried to read from or write to a virtual address for which it does not have the "
        "appropriate access.\n"
        "at location:Thread\\[,3,system\\]\n"
        "\\(anonymous namespace\\)::writeNowhere\\(\\)" QUORIN_LINE_OF_THIS_FILE "\n"
        ".*\n\nEXCEPTION_ACCESS_VIOLATION:\nat location: 0x[0-9A-Fa-f]+\n"
        "This exception is a continuable exception\n"
        "Access violation while writing data at location: 0x10\n");
    // On a thread without a Thread object the message ends at "at location:".
    EXPECT_EXIT(std::thread([] {
                    runHandlersOnAlternateStackOf(ampleStackBytes);
                    writeNowhere();
                }).join(),
                EndsByFault{SIGSEGV},
                "not have the appropriate access.\nat location:\n\\(anonymous namespace\\)::writeNowhere");
#if defined(__x86_64__)
    EXPECT_EXIT(
        {
            int quotient = 7;
            const int zero = 0;
            asm volatile("cltd; idivl %1" : "+a"(quotient) : "r"(zero) : "edx");
        },
        EndsByFault{SIGFPE}, "There is an uncaught exception causing the thread to exit.\n"
                             "EXCEPTION_INT_DIVIDE_BY_ZERO:\n");
#endif
    // A signal sent rather than raised by an instruction is delivered again.
    EXPECT_EXIT(raise(SIGBUS), EndsByFault{SIGBUS}, "EXCEPTION_IN_PAGE_ERROR:\n");
}

TEST(SystemExceptionDeathTest, WithTooLittleRoomTheStackLinesAreEmptyAndTheFaultStillEnds)
{
    installSystemExceptionHandler();
    initializeThreads();
    // A stack of that size in all leaves less once the signal's frame is on it.
    EXPECT_EXIT(
        {
            runHandlersOnAlternateStackOf(symbolLookupStackBytes);
            writeNowhere();
        },
        EndsByFault{SIGSEGV},
        "There is an uncaught exception causing the thread to exit.\n"
        "EXCEPTION_ACCESS_VIOLATION:\n"
        "The thread tried to read from or write to a virtual address for which it does not have the "
        "appropriate access.\n"
        "at location:Thread\\[,5,system\\]\n"
        "\n+"  // one empty line per frame
        "\nEXCEPTION_ACCESS_VIOLATION:\nat location: 0x[0-9A-Fa-f]+\n"
        "This exception is a continuable exception\n"
        "Access violation while writing data at location: 0x10\n");
}

TEST(SystemExceptionDeathTest, StackOverflowOfAnAdoptedThreadIsReported)
{
    installSystemExceptionHandler();
    initializeThreads();
    EXPECT_EXIT(std::thread([] {
                    // Like a host thread, without an alternate stack of its own.
                    stack_t off{};
                    off.ss_flags = SS_DISABLE;
                    sigaltstack(&off, nullptr);
                    new Thread(Thread::identityOfCallingThread(), false);
                    recursionResult = recurse(0);
                }).join(),
                EndsByFault{SIGSEGV},
                "EXCEPTION_STACK_OVERFLOW:\nThe thread used up its stack.\n"
                "at location:Thread\\[,5,system\\]\n"
                "\\(anonymous namespace\\)::recurse\\(int\\)" QUORIN_LINE_OF_THIS_FILE "\n"
                "\\(anonymous namespace\\)::recurse\\(int\\)");
}

TEST(SystemExceptionDeathTest, UncaughtExceptionIsReportedThenTerminates)
{
    installSystemExceptionHandler();
    initializeThreads();
    struct Echo : LogEventListener {
        void handleEvent(LogEvent& event) override
        {
            std::fprintf(stderr, "event %s\n", std::string(event.threadText.begin(), event.threadText.end()).c_str());
        }
    };
    EXPECT_EXIT(
        {
            static Echo echo;
            LogEventDispatcher::instance()->addListener(&echo);
            // Escaping a noexcept function ends in std::terminate at once.
            auto thrower = [] { throw std::runtime_error("escaped"); };
            [&]() noexcept { thrower(); }();
        },
        ::testing::KilledBySignal(SIGABRT),
        // On the standard error stream, then to the log's listeners.
        "Runtime:Win32SystemException\n"
        "There is an uncaught exception causing the thread to exit.\n"
        "C\\+\\+ EXCEPTION:\nA C\\+\\+ exception was thrown and not caught.\n"
        "at location:Thread\\[,5,system\\]\n"
        ".*\n\nC\\+\\+ EXCEPTION:\nat location: 0x0\n"
        "This exception is a noncontinuable exception\nException type: std::runtime_error\n"
        ".*event .*Exception type: std::runtime_error\n");
}
