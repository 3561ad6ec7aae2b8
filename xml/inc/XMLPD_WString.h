#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "xml/inc/XMLPD_Base.h"

// A UTF-16 string: the value of every extra attribute and of element text.
//
// Documents hold millions of these, so the text is one word: empty, a short
// value of one-byte units held in the word itself, or an exact-size block
// holding length and units, one byte each where every unit is below 0x100
// (most text), two bytes otherwise. GetValue hands out a std::u16string,
// made on first call and kept from then on (references stay valid, and
// changes through them are the value); the conversions read through Units
// or Wide and write through Assign, and never make one.
class XMLPD_WString : public XMLPD_Base {
public:
    XMLPD_WString() = default;
    explicit XMLPD_WString(const std::u16string& s) { Assign(s.data(), s.size()); }
    explicit XMLPD_WString(std::u16string&& s) { Assign(s.data(), s.size()); }
    XMLPD_WString(const XMLPD_WString& other);
    XMLPD_WString(XMLPD_WString&& other) noexcept;
    XMLPD_WString& operator=(const XMLPD_WString& other);
    XMLPD_WString& operator=(XMLPD_WString&& other) noexcept;
    ~XMLPD_WString() override;

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    virtual bool operator==(const char16_t* text) const;
    virtual bool operator==(const XMLPD_WString& other) const;
    virtual bool operator!=(const XMLPD_WString& other) const;

    XMLPD_WString& operator=(const char16_t* text);
    XMLPD_WString& operator=(const std::u16string& text);
    XMLPD_WString& operator=(QV_QuorinParser& parser);

    const std::u16string& GetValue() const;
    std::u16string& GetValue();
    void SetValue(const std::u16string& s) { Assign(s.data(), s.size()); }
    void SetValue(std::u16string&& s) { Assign(s.data(), s.size()); }

    void Assign(const char16_t* units, size_t n);

    // Whether the word holds one of the forms below, each in its place: a
    // value held in the word has 1 to 7 units and zeros after them, a narrow
    // block more than 7 units, a wide block a unit above 0xFF. Linear in the
    // length; the tests and fuzz targets check every value they meet.
    bool CheckInvariants() const;

    // The units as stored, read once: one byte each (narrow) or UTF-16
    // (wide). Valid while the value neither changes nor goes.
    class Units {
    public:
        explicit Units(const XMLPD_WString& s) noexcept;
        Units(const Units&) = delete;
        Units& operator=(const Units&) = delete;

        size_t size() const { return n; }
        const unsigned char* narrow() const { return bytes; }   // null when wide
        const char16_t* wide() const { return units; }          // null when narrow
        char16_t operator[](size_t i) const { return bytes != nullptr ? bytes[i] : units[i]; }
        bool Equals(const Units& other) const;
        bool Equals(const char16_t* text, size_t length) const;

    private:
        uintptr_t loaded;   // a value held in the word lies in this copy
        const unsigned char* bytes = nullptr;
        const char16_t* units = nullptr;
        size_t n = 0;
    };

    // The units as UTF-16: narrow ones widened into a buffer of its own.
    class Wide {
    public:
        explicit Wide(const XMLPD_WString& s);
        Wide(const Wide&) = delete;
        Wide& operator=(const Wide&) = delete;

        const char16_t* data() const { return units; }
        size_t size() const { return n; }
        std::u16string_view view() const { return std::u16string_view(units, n); }

    private:
        static constexpr size_t kStack = 128;
        const char16_t* units = u"";
        size_t n = 0;
        std::unique_ptr<char16_t[]> heap;
        char16_t stack[kStack];
    };

private:
    struct Expanded;
    // The low bits of the word: a wide block (and 0, empty), an Expanded,
    // a value held in the word (its length above the tag, its units in the
    // bytes after the lowest), a narrow block.
    static constexpr uintptr_t kTagBits = 7;
    static constexpr uintptr_t kWideBlock = 0;
    static constexpr uintptr_t kExpanded = 1;
    static constexpr uintptr_t kHeld = 2;
    static constexpr uintptr_t kNarrowBlock = 4;
    static constexpr size_t kHeldUnits = sizeof(uintptr_t) - 1;
    static_assert((kHeld | kNarrowBlock | kExpanded) <= kTagBits, "every tag fits the low bits");
    static_assert(((kHeldUnits << 3) | kTagBits) <= 0xFF, "a held value's length and tag share its lowest byte");
    // The decoders' assertion: a tag that names a form, and a held length in range.
    static bool IsDecodable(uintptr_t w);
    // The forms other than an Expanded, checked in full.
    static bool IsWellFormed(uintptr_t w);
    static uintptr_t MakeWord(const char16_t* units, size_t n);
    static uintptr_t MakeNarrowWord(const unsigned char* bytes, size_t n);
    static uintptr_t MakeWord(const Units& units);
    static void FreeWord(uintptr_t w) noexcept;
    void Release() noexcept;
    void AssignUnits(const Units& units);
    std::u16string& Expand() const;

    // A const GetValue swaps the word for an Expanded at most once, so
    // readers on several threads may race to do it.
    mutable std::atomic<uintptr_t> word{0};
};
