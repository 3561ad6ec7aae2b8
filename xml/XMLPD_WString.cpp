#include "xml/inc/XMLPD_WString.h"

#include <cstring>
#include <new>

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLObjectPool.h"
#include "xml/inc/QV_XMLWriter.h"

struct XMLPD_WString::Block {
    uint32_t length;
    char16_t units[2];   // as many as length (at least 2 here: the shared blocks)

    static size_t BytesFor(size_t n) { return offsetof(Block, units) + n * sizeof(char16_t); }
};

// The block stays beside the string made from it: a reader on another
// thread may still be reading the block when the string replaces it.
struct XMLPD_WString::Expanded {
    std::u16string value;
    uintptr_t block;   // the word the string was made from
};

namespace {

// Values of one ASCII character or two printable ones ("1", "no", "en")
// are everywhere: they share blocks made once, instead of one each.
constexpr uint32_t kSharedOne = 128;
constexpr char16_t kPrintableFirst = 0x20;
constexpr uint32_t kPrintable = 0x7F - kPrintableFirst;

}  // namespace

const XMLPD_WString::Block* XMLPD_WString::SharedBlock(const char16_t* units, size_t n)
{
    if (n == 1 ? units[0] >= kSharedOne
               : n != 2 || units[0] < kPrintableFirst || units[0] >= 0x7F || units[1] < kPrintableFirst ||
                     units[1] >= 0x7F)
        return nullptr;
    static const Block* const shared = [] {
        auto* blocks = new Block[kSharedOne + kPrintable * kPrintable];
        for (uint32_t i = 0; i < kSharedOne; ++i)
            blocks[i] = Block{1, {static_cast<char16_t>(i), 0}};
        for (uint32_t i = 0; i < kPrintable * kPrintable; ++i)
            blocks[kSharedOne + i] = Block{2, {static_cast<char16_t>(kPrintableFirst + i / kPrintable),
                                               static_cast<char16_t>(kPrintableFirst + i % kPrintable)}};
        return blocks;
    }();
    if (n == 1)
        return shared + units[0];
    return shared + kSharedOne + (units[0] - kPrintableFirst) * kPrintable + (units[1] - kPrintableFirst);
}

uintptr_t XMLPD_WString::MakeWord(const char16_t* units, size_t n)
{
    if (n == 0)
        return 0;
    if (const Block* shared = SharedBlock(units, n))
        return reinterpret_cast<uintptr_t>(shared) | kShared;
    if (n > 0xFFFFFFFFu / sizeof(char16_t))
        throw std::bad_alloc();
    auto* block = static_cast<Block*>(QV_XMLObjectPool::Allocate(Block::BytesFor(n)));
    block->length = static_cast<uint32_t>(n);
    std::memcpy(block->units, units, n * sizeof(char16_t));
    return reinterpret_cast<uintptr_t>(block);
}

void XMLPD_WString::FreeWord(uintptr_t w) noexcept
{
    if (w != 0 && (w & kShared) == 0) {
        auto* block = reinterpret_cast<Block*>(w);
        QV_XMLObjectPool::Free(block, Block::BytesFor(block->length));
    }
}

void XMLPD_WString::Release() noexcept
{
    const uintptr_t w = word.load(std::memory_order_relaxed);
    if ((w & kExpanded) != 0) {
        auto* e = reinterpret_cast<Expanded*>(w & ~kExpanded);
        FreeWord(e->block);
        delete e;
    } else {
        FreeWord(w);
    }
    word.store(0, std::memory_order_relaxed);
}

XMLPD_WString::XMLPD_WString(const XMLPD_WString& other) : XMLPD_Base(other)
{
    const std::u16string_view v = other.View();
    Assign(v.data(), v.size());
}

XMLPD_WString::XMLPD_WString(XMLPD_WString&& other) noexcept : XMLPD_Base(other)
{
    word.store(other.word.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.word.store(0, std::memory_order_relaxed);
}

XMLPD_WString& XMLPD_WString::operator=(const XMLPD_WString& other)
{
    if (this != &other) {
        const std::u16string_view v = other.View();
        Assign(v.data(), v.size());
    }
    return *this;
}

XMLPD_WString& XMLPD_WString::operator=(XMLPD_WString&& other) noexcept
{
    if (this == &other)
        return *this;
    const uintptr_t w = word.load(std::memory_order_relaxed);
    if ((w & kExpanded) != 0) {
        // References to the string handed out stay valid: its text changes
        // (running out of memory here ends the process, as in any noexcept move).
        const std::u16string_view v = other.View();
        reinterpret_cast<Expanded*>(w & ~kExpanded)->value.assign(v.data(), v.size());
        return *this;
    }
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
    if ((w & kExpanded) != 0) {
        reinterpret_cast<Expanded*>(w & ~kExpanded)->value.assign(units, n);
        return;
    }
    // Made before the old block goes: units may lie inside it.
    const uintptr_t made = MakeWord(units, n);
    FreeWord(w);
    word.store(made, std::memory_order_relaxed);
}

std::u16string_view XMLPD_WString::View() const
{
    const uintptr_t w = word.load(std::memory_order_acquire);
    if ((w & kExpanded) != 0)
        return reinterpret_cast<const Expanded*>(w & ~kExpanded)->value;
    if (w == 0)
        return std::u16string_view();
    const Block* block = BlockOf(w);
    return std::u16string_view(block->units, block->length);
}

std::u16string& XMLPD_WString::Expand() const
{
    uintptr_t w = word.load(std::memory_order_acquire);
    if ((w & kExpanded) != 0)
        return reinterpret_cast<Expanded*>(w & ~kExpanded)->value;
    const Block* block = w != 0 ? BlockOf(w) : nullptr;
    auto* e = new Expanded{block != nullptr ? std::u16string(block->units, block->length) : std::u16string(), w};
    if (word.compare_exchange_strong(w, reinterpret_cast<uintptr_t>(e) | kExpanded, std::memory_order_acq_rel))
        return e->value;
    // Another reader was first: its string is the value.
    e->block = 0;
    delete e;
    return reinterpret_cast<Expanded*>(w & ~kExpanded)->value;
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
    const std::u16string_view v = View();
    writer.writeAttributeValue(v.data(), static_cast<unsigned>(v.size()));
}

void XMLPD_WString::WriteBin(QV_QuorinWriter& writer) const
{
    const uintptr_t w = word.load(std::memory_order_acquire);
    if ((w & kExpanded) != 0) {
        writer.PutUnicodeString(reinterpret_cast<const Expanded*>(w & ~kExpanded)->value);   // length checked there
        return;
    }
    if (w == 0) {
        writer.PutUnicodeString(u"", 0);
        return;
    }
    const Block* block = BlockOf(w);
    writer.PutUnicodeString(block->units, block->length);
}

bool XMLPD_WString::IsSet() const { return !View().empty(); }

bool XMLPD_WString::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_WString&>(other).View() == View();
}

bool XMLPD_WString::operator==(const char16_t* text) const
{
    return text != nullptr && View() == std::u16string_view(text);
}

bool XMLPD_WString::operator==(const XMLPD_WString& other) const { return IsEqual(other); }

bool XMLPD_WString::operator!=(const XMLPD_WString& other) const
{
    if (!XMLPD_SameType(*this, other))
        return false;
    return View() != other.View();
}

XMLPD_WString& XMLPD_WString::operator=(const char16_t* text)
{
    if (text != nullptr) {
        const std::u16string_view v(text);
        Assign(v.data(), v.size());
    } else {
        Assign(nullptr, 0);
    }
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
