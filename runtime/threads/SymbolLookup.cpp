#include "threads/SymbolLookup.h"

#include "threads/FixedText.h"

#include <backtrace.h>
#include <libiberty/demangle.h>
#include <link.h>
#include <signal.h>

#include <atomic>
#include <cstdint>

namespace QVS {

namespace {

// The lookups run inside fault handlers: the compiler's backtrace library
// reads symbol tables and debug information through mmap and never calls
// malloc, and the demangler's callback form builds its result on the stack.

constexpr size_t maxNameLength = 255;
constexpr size_t maxFileLength = 1024;

std::atomic<backtrace_state*> symbolState{nullptr};
// The loader's count of objects loaded when the state read them (0: not yet;
// the state reads them at its first lookup). A lookup that finds nothing in
// an object loaded later makes the state again.
std::atomic<unsigned long long> loadsKnown{0};

void ignoreError(void*, const char*, int) {}

int readLoadCount(dl_phdr_info* info, size_t, void* data)
{
    *static_cast<unsigned long long*>(data) = info->dlpi_adds;
    return 1;
}

unsigned long long loadCount()
{
    unsigned long long adds = 0;
    ::dl_iterate_phdr(readLoadCount, &adds);
    return adds;
}

backtrace_state* makeState() { return ::backtrace_create_state(nullptr, 1, ignoreError, nullptr); }

struct Found {
    const char* symbol = nullptr;  // as the symbol table has it
    const char* function = nullptr;  // as the debug information names it
    const char* file = nullptr;
    int line = 0;
};

void takeSymbol(void* data, uintptr_t, const char* name, uintptr_t, uintptr_t)
{
    static_cast<Found*>(data)->symbol = name;
}

// Called innermost first for inlined code: the first call has the line.
int takeLine(void* data, uintptr_t, const char* file, int line, const char* function)
{
    auto* found = static_cast<Found*>(data);
    found->file = file;
    found->line = line;
    found->function = function;
    return 1;
}

Found lookUp(backtrace_state* state, uintptr_t pc)
{
    Found found;
    if (state != nullptr) {
        ::backtrace_syminfo(state, pc, takeSymbol, ignoreError, &found);
        ::backtrace_pcinfo(state, pc, takeLine, ignoreError, &found);
    }
    return found;
}

struct NameOutput {
    FixedText* output;
    size_t written;
};

void takeDemangled(const char* piece, size_t size, void* data)
{
    auto* name = static_cast<NameOutput*>(data);
    for (size_t i = 0; i < size && name->written < maxNameLength; ++i, ++name->written)
        name->output->put(piece[i]);
}

size_t length(const char* text)
{
    size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

// Bytes of stack left to the caller when it runs on an alternate signal
// stack, which may be a host's small one; on a thread's own stack, plenty.
size_t stackRoom()
{
    stack_t current;
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK) == 0)
        return SIZE_MAX;
    char here;
    const char* low = static_cast<const char*>(current.ss_sp);
    return &here > low ? static_cast<size_t>(&here - low) : 0;
}

void putName(FixedText& out, const char* name)
{
    // The demangler keeps its work on the stack, about 72 bytes per
    // character of the mangled name: where that does not fit, the mangled
    // name is shown.
    const size_t size = length(name);
    const size_t room = stackRoom();
    if (name[0] == '_' && name[1] == 'Z' && room > 16 * 1024 && (room - 16 * 1024) / 96 > size) {
        const size_t before = out.size();
        NameOutput target{&out, 0};
        if (::cplus_demangle_v3_callback(name, DMGL_PARAMS, takeDemangled, &target) != 0)
            return;
        out.cut(before);  // what a failed demangling wrote
    }
    out.put(name, maxNameLength);
}

}  // namespace

void initializeSymbolLookup()
{
    // Symbol tables and debug information are read at the first lookup, not
    // here: a process that never reports pays nothing for them.
    static const bool made = [] {
        symbolState.store(makeState(), std::memory_order_release);
        return true;
    }();
    (void)made;
}

size_t describeCodeAddress(uintptr_t address, bool returnAddress, char* out, size_t capacity)
{
    if (address == 0)
        return 0;
    const uintptr_t pc = returnAddress ? address - 1 : address;
    backtrace_state* state = symbolState.load(std::memory_order_acquire);
    if (state == nullptr || stackRoom() < symbolLookupStackBytes)
        return 0;
    unsigned long long known = loadsKnown.load(std::memory_order_relaxed);
    if (known == 0) {
        known = loadCount();
        loadsKnown.store(known, std::memory_order_relaxed);
    }
    Found found = lookUp(state, pc);
    if (found.symbol == nullptr && found.file == nullptr) {
        // Objects loaded after the state read them are unknown to it. The old
        // state cannot be freed and may be in use elsewhere: it stays.
        const unsigned long long now = loadCount();
        backtrace_state* fresh = now != known ? makeState() : nullptr;
        if (fresh != nullptr) {
            loadsKnown.store(now, std::memory_order_relaxed);
            symbolState.store(fresh, std::memory_order_release);
            found = lookUp(fresh, pc);
        }
    }

    FixedText text(out, capacity);
    if (found.symbol != nullptr)
        putName(text, found.symbol);
    else if (found.function != nullptr)
        putName(text, found.function);
    if (found.file != nullptr && found.line > 0) {
        text.put(" @ ", 3);
        text.putDecimal(static_cast<uint64_t>(found.line));
        text.put(" '", 2);
        text.put(found.file, maxFileLength);
        text.put('\'');
    }
    return text.size();
}

}  // namespace QVS
