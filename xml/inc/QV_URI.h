#pragma once

#include <cstdint>
#include <string>

// A URI record: scheme, host, port, path and fragment, parsed with "file" as
// the default scheme so that a bare file name becomes a file URI.
class QV_URI {
public:
    enum SchemeKind { kFile = 0, kHttp = 1, kHttps = 2, kFtp = 3, kCid = 4, kOther = 5 };

    QV_URI() = default;
    explicit QV_URI(const char16_t* text) { Parse(text); }

    void Parse(const char16_t* text);
    void Parse(const char16_t* text, size_t length);
    std::u16string GetText() const;
    // Scheme, host, path and fragment without regard to letter case; ports exact.
    bool operator==(const QV_URI& other) const;
    bool operator!=(const QV_URI& other) const { return !(*this == other); }
    uint64_t GetHash() const { return hash; }
    int GetSchemeKind() const { return SchemeKindOf(scheme); }
    static int SchemeKindOf(const std::u16string& scheme);

    // The letter-case folding that equality uses, one unit at a time.
    static char16_t FoldCase(char16_t c);
    // A text equal for the records that compare equal, and for those that
    // differ only in a port that is never written (none, 0 or below).
    std::u16string FoldedKey() const;

    std::u16string scheme;
    std::u16string host;
    int32_t port = -1;
    std::u16string path;
    std::u16string fragment;
    uint64_t hash = 0;

private:
    uint64_t ComputeHash() const;
};
