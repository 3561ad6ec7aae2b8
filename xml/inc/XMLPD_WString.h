#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "xml/inc/XMLPD_Base.h"

// A UTF-16 string: the value of every extra attribute and of element text.
//
// Documents hold millions of these, so the text is one word: empty, or an
// exact-size block holding length and units (shared by all values of one or
// two common characters). GetValue hands out a
// std::u16string, made from the block on first call and kept from then on
// (references stay valid, and changes through them are the value); the
// conversions read and write through View and Assign and never make one.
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

    // The units, valid until the value changes.
    std::u16string_view View() const;
    void Assign(const char16_t* units, size_t n);

private:
    struct Block;
    struct Expanded;
    static constexpr uintptr_t kExpanded = 1;
    static constexpr uintptr_t kShared = 2;   // a block that is never freed
    static const Block* SharedBlock(const char16_t* units, size_t n);
    static uintptr_t MakeWord(const char16_t* units, size_t n);
    static void FreeWord(uintptr_t w) noexcept;
    static const Block* BlockOf(uintptr_t w) { return reinterpret_cast<const Block*>(w & ~kShared); }
    void Release() noexcept;
    std::u16string& Expand() const;

    // 0, a Block* (kShared set on a shared one), or an Expanded* with
    // kExpanded set; a const GetValue
    // swaps a block for an Expanded at most once, so readers on several
    // threads may race to do it.
    mutable std::atomic<uintptr_t> word{0};
};
