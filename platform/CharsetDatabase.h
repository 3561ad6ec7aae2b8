#pragma once

#include <cstdint>
#include <string>

namespace QVPlatform {

// One subkey of the charset database. A subkey either stands for a code page
// or is an alias of another subkey; absent values are flagged.
struct CharsetRecord {
    std::string name;
    bool hasAlias = false;
    std::string aliasForCharset;
    bool hasCodePage = false;
    uint32_t codePage = 0;
    bool hasInternetEncoding = false;
    uint32_t internetEncoding = 0;
};

// The system's character-set database, read subkey by subkey.
class CharsetDatabase {
public:
    virtual ~CharsetDatabase() = default;
    // False when the database cannot be opened.
    virtual bool open() const = 0;
    // The subkey at `index`; false once no subkeys are left.
    virtual bool enumerate(uint32_t index, CharsetRecord& record) const = 0;
};

// The built-in table standing in for the system database.
const CharsetDatabase& systemCharsetDatabase();

}  // namespace QVPlatform
