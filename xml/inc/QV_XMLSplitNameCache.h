#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xml/inc/QV_XMLBufferAllocator.h"
#include "xml/inc/QV_XMLQNameUtil.h"

// Remembers SplitQNameW of the raw names one parse meets: a document repeats
// a few names many times, and interning each occurrence afresh costs a
// conversion, a hash and a lock. Looked up on every element and attribute,
// so it is an open-addressing table over one buffer of name text.
class QV_XMLSplitNameCache {
public:
    QV_XMLSplitName split(const char16_t* text, size_t length);

private:
    struct Slot {
        uint64_t hash = 0;
        size_t offset = 0;
        size_t length = 0;   // 0: free (the empty name is never kept)
        QV_XMLSplitName parts;
    };

    // The slot holding the name, else the free slot where it would go.
    size_t find(const char16_t* text, size_t length, uint64_t hash) const;
    void grow();

    // Both grow with the names of the document.
    std::basic_string<char16_t, std::char_traits<char16_t>, QV_XMLBufferAllocator<char16_t>> names;
    std::vector<Slot, QV_XMLBufferAllocator<Slot>> slots;
    size_t used = 0;
};
