/*
 * Stores a UTF-16 string in one atomic word whose low bits are a tag. The string takes one of four
 * forms: up to kHeldUnits units below 0x100 packed into the word itself, a pool block of one-byte
 * units, a pool block of two-byte units, or an Expanded holding a std::u16string. MakeWord picks
 * the smallest fitting form, so each text has one form, the one IsWellFormed checks. Units and
 * Wide read any form. GetValue switches the string to the Expanded form, and it stays so until
 * released or moved from; assignments then change the text in place. Release frees whichever form
 * is held.
 */
#include "xml/inc/XMLPD_WString.h"

#include <cassert>
#include <cstring>
#include <new>

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/XMLPD_WStringUnits.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLObjectPool.h"
#include "xml/inc/QV_XMLWriter.h"

// Held units sit from byte 1 of the word on: little-endian order makes the shift by 8*(i+1) and
// the byte at offset i+1 name the same unit, and Units relies on this when it points into the
// word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a value held in the word follows its tag byte");
// Millions of values: the virtual table's pointer and the word, no more.
static_assert(sizeof(XMLPD_WString) == 2 * sizeof(void*), "a text value is two words");

using XMLPD_WStringUnits::AllNarrow;
using XMLPD_WStringUnits::Narrow;
using XMLPD_WStringUnits::Widen;

namespace {

// A block: the length, then the units (one or two bytes each).
constexpr size_t kLengthBytes = sizeof(uint32_t);

// The first four bytes of a block hold its unit count, not its byte size.
uint32_t LengthOf(const void* block)
{
    uint32_t n;
    std::memcpy(&n, block, sizeof(n));
    return n;
}

void* NewBlock(size_t n, size_t unitBytes)
{
    // A count is refused when its byte size plus the length would not fit in 32 bits: for two-byte
    // units, the largest n is (0xFFFFFFFF - 4) / 2 = 2147483645.
    if (n > (0xFFFFFFFFu - kLengthBytes) / unitBytes)
        throw std::bad_alloc();
    void* block = QV_XMLObjectPool::Allocate(kLengthBytes + n * unitBytes);
    assert(reinterpret_cast<uintptr_t>(block) % QV_XMLObjectPool::kAlignment == 0);
    const uint32_t length = static_cast<uint32_t>(n);
    std::memcpy(block, &length, sizeof(length));
    return block;
}

unsigned char* NarrowUnits(uintptr_t block) { return reinterpret_cast<unsigned char*>(block) + kLengthBytes; }
char16_t* WideUnits(uintptr_t block) { return reinterpret_cast<char16_t*>(block + kLengthBytes); }

}  // namespace

// The word the string was made from stays beside it: a reader on another
// thread may still be reading its block when the string replaces it.
struct XMLPD_WString::Expanded {
    std::u16string value;
    uintptr_t block;
};

// A decodable word is one that can be read. A held word must state 1 to kHeldUnits units, and an
// Expanded or narrow-block word must carry a non-null pointer. Word 0, the empty string, carries
// the wide-block tag, so that tag accepts every word.
bool XMLPD_WString::IsDecodable(uintptr_t w)
{
    switch (w & kTagBits) {
    case kHeld: {
        const size_t n = (w & 0xFF) >> 3;
        return n >= 1 && n <= kHeldUnits;
    }
    case kExpanded:
    case kNarrowBlock:
        return (w & ~kTagBits) != 0;
    case kWideBlock:
        return true;
    default:
        return false;
    }
}

bool XMLPD_WString::IsWellFormed(uintptr_t w)
{
    if (!IsDecodable(w))
        return false;
    const uintptr_t block = w & ~kTagBits;
    switch (w & kTagBits) {
    case kHeld: {
        const size_t n = (w & 0xFF) >> 3;
        // Held text must have zero bytes above its n units, so equal strings give equal words; a
        // word holding kHeldUnits units skips this test.
        return n == kHeldUnits || (w >> (8 * (n + 1))) == 0;
    }
    case kNarrowBlock:
        // A narrow block is only for text too long to hold in the word.
        return LengthOf(reinterpret_cast<const void*>(block)) > kHeldUnits;
    case kWideBlock: {
        if (w == 0)
            return true;
        const uint32_t n = LengthOf(reinterpret_cast<const void*>(block));
        const char16_t* units = WideUnits(block);
        // A wide block must hold at least one unit of 0x100 or more; text without such a unit
        // belongs in a narrow form.
        return n > 0 && !AllNarrow(units, n);
    }
    default:
        return false;   // an Expanded is no word of a block
    }
}

bool XMLPD_WString::CheckInvariants() const
{
    // Blocks come from the pool and an Expanded from operator new: their
    // low bits are free for the tag.
    static_assert(QV_XMLObjectPool::kAlignment > kTagBits, "pool blocks leave room for the tag");
    static_assert(alignof(Expanded) > kTagBits, "an Expanded leaves room for the tag");
    const uintptr_t w = word.load(std::memory_order_acquire);
    if ((w & kTagBits) != kExpanded)
        return IsWellFormed(w);
    const Expanded* e = reinterpret_cast<const Expanded*>(w & ~kTagBits);
    // An Expanded must exist, and the word it kept must itself be a well-formed block word.
    return e != nullptr && IsWellFormed(e->block);
}

uintptr_t XMLPD_WString::MakeNarrowWord(const unsigned char* bytes, size_t n)
{
    if (n == 0)
        return 0;
    if (n <= kHeldUnits) {
        // The low byte holds the tag, with the count from bit 3 up; the units follow from byte 1.
        // For "ab", n = 2, so the low byte is kHeld | 16, with 'a' in byte 1 and 'b' in byte 2.
        uintptr_t w = kHeld | (n << 3);
        std::memcpy(reinterpret_cast<unsigned char*>(&w) + 1, bytes, n);
        return w;
    }
    void* block = NewBlock(n, 1);
    std::memcpy(NarrowUnits(reinterpret_cast<uintptr_t>(block)), bytes, n);
    return reinterpret_cast<uintptr_t>(block) | kNarrowBlock;
}

uintptr_t XMLPD_WString::MakeWord(const char16_t* units, size_t n)
{
    if (n == 0)
        return 0;
    if (n <= kHeldUnits) {
        // Checked and packed in one pass.
        char16_t any = 0;
        uintptr_t w = kHeld | (n << 3);
        for (size_t i = 0; i < n; ++i) {
            any |= units[i];
            w |= uintptr_t(units[i] & 0xFF) << (8 * (i + 1));
        }
        // A unit of 0x100 or more makes the packed word useless: a single unit 0x3A9 falls through
        // to a wide block of length 1.
        if (any < 0x100)
            return w;
    } else if (AllNarrow(units, n)) {
        // Longer text whose units are all below 0x100 is stored at one byte per unit.
        const uintptr_t w = reinterpret_cast<uintptr_t>(NewBlock(n, 1)) | kNarrowBlock;
        Narrow(units, n, NarrowUnits(w & ~kTagBits));
        return w;
    }
    void* block = NewBlock(n, sizeof(char16_t));
    std::memcpy(WideUnits(reinterpret_cast<uintptr_t>(block)), units, n * sizeof(char16_t));
    return reinterpret_cast<uintptr_t>(block);
}

uintptr_t XMLPD_WString::MakeWord(const Units& units)
{
    // Narrow units are rebuilt from their bytes without being widened first.
    return units.narrow() != nullptr ? MakeNarrowWord(units.narrow(), units.size())
                                     : MakeWord(units.wide(), units.size());
}

void XMLPD_WString::FreeWord(uintptr_t w) noexcept
{
    assert(IsDecodable(w) && (w & kTagBits) != kExpanded);
    const uintptr_t tag = w & kTagBits;
    // Word 0 and held words own no memory; only block words reach the pool.
    if (w == 0 || (tag != kWideBlock && tag != kNarrowBlock))
        return;
    void* block = reinterpret_cast<void*>(w & ~kTagBits);
    const size_t unitBytes = tag == kNarrowBlock ? 1 : sizeof(char16_t);
    // The size handed back is recomputed from the stored length exactly as NewBlock sized it.
    QV_XMLObjectPool::Free(block, kLengthBytes + LengthOf(block) * unitBytes);
}

// The word is loaded once, so every pointer set below comes from one consistent load. Held bytes
// point into that copy, so they stay valid for as long as this Units lives.
XMLPD_WString::Units::Units(const XMLPD_WString& s) noexcept : loaded(s.word.load(std::memory_order_acquire))
{
    assert(IsDecodable(loaded));
    static const unsigned char none[1] = {0};
    const uintptr_t block = loaded & ~kTagBits;
    switch (loaded & kTagBits) {
    case kHeld:
        bytes = reinterpret_cast<const unsigned char*>(&loaded) + 1;
        n = (loaded & 0xFF) >> 3;
        return;
    case kExpanded: {
        const std::u16string& value = reinterpret_cast<const Expanded*>(block)->value;
        units = value.data();
        n = value.size();
        return;
    }
    case kNarrowBlock:
        bytes = NarrowUnits(block);
        n = LengthOf(reinterpret_cast<const void*>(block));
        return;
    default:
        if (loaded == 0) {
            // The empty string gets a non-null byte pointer, so callers that test narrow() take
            // the byte path for it.
            bytes = none;
            return;
        }
        units = WideUnits(block);
        n = LengthOf(reinterpret_cast<const void*>(block));
    }
}

bool XMLPD_WString::Units::Equals(const Units& other) const
{
    if (n != other.n)
        return false;
    // Two narrow sides, or two wide sides, compare as raw memory; a narrow side and a wide side
    // are compared unit by unit.
    if (bytes != nullptr && other.bytes != nullptr)
        return std::memcmp(bytes, other.bytes, n) == 0;
    if (units != nullptr && other.units != nullptr)
        return std::memcmp(units, other.units, n * sizeof(char16_t)) == 0;
    for (size_t i = 0; i < n; ++i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

bool XMLPD_WString::Units::Equals(const char16_t* text, size_t length) const
{
    if (n != length)
        return false;
    if (units != nullptr)
        return std::memcmp(units, text, n * sizeof(char16_t)) == 0;
    // Each byte is compared as a unit value, so byte 0xE9 equals unit 0x00E9.
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != text[i])
            return false;
    return true;
}

// Gives UTF-16 units for any form. Held and narrow-block text is widened into this reader's own
// buffer: the stack when it fits kStack units, the heap otherwise. Expanded and wide-block text is
// pointed at where it lies.
XMLPD_WString::Wide::Wide(const XMLPD_WString& s)
{
    const uintptr_t w = s.word.load(std::memory_order_acquire);
    assert(IsDecodable(w));
    const uintptr_t block = w & ~kTagBits;
    switch (w & kTagBits) {
    case kHeld:
        n = (w & 0xFF) >> 3;
        for (size_t i = 0; i < n; ++i)
            stack[i] = static_cast<char16_t>((w >> (8 * (i + 1))) & 0xFF);
        units = stack;
        return;
    case kExpanded: {
        // The string outlives this reader.
        const std::u16string& value = reinterpret_cast<const Expanded*>(block)->value;
        units = value.data();
        n = value.size();
        return;
    }
    case kNarrowBlock: {
        n = LengthOf(reinterpret_cast<const void*>(block));
        char16_t* out = stack;
        if (n > kStack) {
            heap.reset(new char16_t[n]);
            out = heap.get();
        }
        Widen(NarrowUnits(block), n, out);
        units = out;
        return;
    }
    default:
        if (w != 0) {
            units = WideUnits(block);
            n = LengthOf(reinterpret_cast<const void*>(block));
        }
    }
}

// Frees the Expanded and the block it kept, or the block in the word, then stores 0, so a second
// Release frees nothing.
void XMLPD_WString::Release() noexcept
{
    const uintptr_t w = word.load(std::memory_order_relaxed);
    if ((w & kTagBits) == kExpanded) {
        auto* e = reinterpret_cast<Expanded*>(w & ~kTagBits);
        FreeWord(e->block);
        delete e;
    } else {
        FreeWord(w);
    }
    word.store(0, std::memory_order_relaxed);
}

XMLPD_WString::XMLPD_WString(const XMLPD_WString& other) : XMLPD_Base(other)
{
    // A copy rebuilds the smallest form from the source's units, so a copy of an Expanded string
    // is stored compactly and has no Expanded of its own.
    const Units units(other);
    word.store(MakeWord(units), std::memory_order_relaxed);
}

XMLPD_WString::XMLPD_WString(XMLPD_WString&& other) noexcept : XMLPD_Base(other)
{
    // The source is left as the empty word 0, so its destructor frees nothing.
    word.store(other.word.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.word.store(0, std::memory_order_relaxed);
}

XMLPD_WString& XMLPD_WString::operator=(const XMLPD_WString& other)
{
    if (this != &other) {
        const Units units(other);
        AssignUnits(units);
    }
    return *this;
}

XMLPD_WString& XMLPD_WString::operator=(XMLPD_WString&& other) noexcept
{
    if (this == &other)
        return *this;
    const uintptr_t w = word.load(std::memory_order_relaxed);
    if ((w & kTagBits) == kExpanded) {
        // References to the string handed out stay valid: its text changes
        // (running out of memory here ends the process, as in any noexcept move).
        const Units units(other);
        AssignUnits(units);
        return *this;
    }
    // Otherwise the word is taken over in whatever form it has, and the source is left empty.
    Release();
    word.store(other.word.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.word.store(0, std::memory_order_relaxed);
    return *this;
}

XMLPD_WString::~XMLPD_WString()
{
    Release();
}

void XMLPD_WString::Assign(const char16_t* units, size_t n)
{
    const uintptr_t w = word.load(std::memory_order_relaxed);
    // An expanded string stays expanded: the text is replaced inside the existing u16string.
    if ((w & kTagBits) == kExpanded) {
        reinterpret_cast<Expanded*>(w & ~kTagBits)->value.assign(units, n);
        return;
    }
    // Made before the old block goes: units may lie inside it.
    const uintptr_t made = MakeWord(units, n);
    FreeWord(w);
    word.store(made, std::memory_order_relaxed);
}

void XMLPD_WString::AssignUnits(const Units& units)
{
    const uintptr_t w = word.load(std::memory_order_relaxed);
    if ((w & kTagBits) == kExpanded) {
        std::u16string& value = reinterpret_cast<Expanded*>(w & ~kTagBits)->value;
        // Wide units are copied as they are; narrow bytes are widened one by one by assign.
        if (units.wide() != nullptr)
            value.assign(units.wide(), units.size());
        else
            value.assign(units.narrow(), units.narrow() + units.size());
        return;
    }
    const uintptr_t made = MakeWord(units);
    FreeWord(w);
    word.store(made, std::memory_order_relaxed);
}

// Returns the string's u16string, switching to the Expanded form first if needed. The new Expanded
// records the old word as its block, and a single compare-exchange installs it; a reader that
// loses the race discards its own Expanded and uses the winner's.
std::u16string& XMLPD_WString::Expand() const
{
    uintptr_t w = word.load(std::memory_order_acquire);
    if ((w & kTagBits) == kExpanded)
        return reinterpret_cast<Expanded*>(w & ~kTagBits)->value;
    auto* e = new Expanded{std::u16string(), w};
    {
        const Wide units(*this);
        // Widened from the word just read, unless another reader changed it.
        if (word.load(std::memory_order_acquire) == w)
            e->value.assign(units.data(), units.size());
    }
    if (word.compare_exchange_strong(w, reinterpret_cast<uintptr_t>(e) | kExpanded, std::memory_order_acq_rel))
        return e->value;
    // Another reader was first: its string is the value.
    e->block = 0;
    delete e;
    return reinterpret_cast<Expanded*>(w & ~kTagBits)->value;
}

const std::u16string& XMLPD_WString::GetValue() const
{
    return Expand();
}

std::u16string& XMLPD_WString::GetValue()
{
    return Expand();
}

const QVPSAtom* XMLPD_WString::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("WString");
    return atom;
}

const QVPSAtom* XMLPD_WString::GetType() const { return TypeAtom(); }

void XMLPD_WString::WriteText(QV_XMLWriter& writer) const
{
    const Wide units(*this);
    writer.writeAttributeValue(units.data(), static_cast<unsigned>(units.size()));
}

void XMLPD_WString::WriteBin(QV_QuorinWriter& writer) const
{
    const uintptr_t w = word.load(std::memory_order_acquire);
    if ((w & kTagBits) == kExpanded) {
        writer.PutUnicodeString(reinterpret_cast<const Expanded*>(w & ~kTagBits)->value);   // length checked there
        return;
    }
    const Wide units(*this);
    writer.PutUnicodeString(units.data(), static_cast<uint32_t>(units.size()));
}

bool XMLPD_WString::IsSet() const
{
    const uintptr_t w = word.load(std::memory_order_acquire);
    if ((w & kTagBits) == kExpanded)
        return !reinterpret_cast<const Expanded*>(w & ~kTagBits)->value.empty();
    // Outside an Expanded, word 0 is the only empty form; an Expanded counts as unset when its
    // text is empty.
    return w != 0;
}

bool XMLPD_WString::IsEqual(const XMLPD_Base& other) const
{
    if (!XMLPD_SameType(*this, other))
        return false;
    const Units mine(*this);
    // The cast relies on XMLPD_SameType having matched the type ids.
    const Units theirs(static_cast<const XMLPD_WString&>(other));
    return mine.Equals(theirs);
}

bool XMLPD_WString::operator==(const char16_t* text) const
{
    // A null text never equals any string, not even the empty one.
    if (text == nullptr)
        return false;
    const Units mine(*this);
    return mine.Equals(text, std::char_traits<char16_t>::length(text));
}

bool XMLPD_WString::operator==(const XMLPD_WString& other) const { return IsEqual(other); }

bool XMLPD_WString::operator!=(const XMLPD_WString& other) const
{
    if (!XMLPD_SameType(*this, other))
        return false;
    const Units mine(*this);
    const Units theirs(other);
    return !mine.Equals(theirs);
}

XMLPD_WString& XMLPD_WString::operator=(const char16_t* text)
{
    // A null text assigns the empty string.
    if (text != nullptr)
        Assign(text, std::char_traits<char16_t>::length(text));
    else
        Assign(nullptr, 0);
    return *this;
}

XMLPD_WString& XMLPD_WString::operator=(const std::u16string& text)
{
    Assign(text.data(), text.size());
    return *this;
}

XMLPD_WString& XMLPD_WString::operator=(QV_QuorinParser& parser)
{
    std::u16string read;
    parser.GetUnicodeString(read);
    Assign(read.data(), read.size());
    return *this;
}
