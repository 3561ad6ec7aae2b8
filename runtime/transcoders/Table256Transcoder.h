#pragma once

#include "transcoders/Transcoder.h"

namespace QVS {

// A single-byte encoding given by two constant tables.
class Table256Transcoder : public Transcoder {
public:
    struct ToEntry {
        uint16_t unicode;
        uint8_t byte;
    };

    ~Table256Transcoder() override;

    uint32_t transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                           uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes) override;
    // Unmapped characters (U+0000 included) become '?' with replacement.
    uint32_t transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                         uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable) override;
    bool canTranscodeTo(uint32_t codePoint) const override;

    // Inverse of a byte table (256 entries) and the fullwidth forms
    // U+FF01-U+FF5E on 0x21-0x7E (94 entries), sorted by unicode.
    static constexpr int32_t TO_TABLE_SIZE = 350;
    static void buildToTable(const uint16_t* fromTable, ToEntry* toTable);

    // The inverse of one byte table, built once by the encoding that owns it
    // (as a function-local static, so on first use).
    struct InverseTable {
        explicit InverseTable(const uint16_t* fromTable) { buildToTable(fromTable, entries); }
        ToEntry entries[TO_TABLE_SIZE];
    };

protected:
    // fromTable: 256 units; toTable: sorted by unicode.
    Table256Transcoder(const char16_t* encodingName, int32_t blockSize, const uint16_t* fromTable,
                       const ToEntry* toTable, int32_t toTableCount);

private:
    // The mapped byte, or 0 when the unit has none.
    uint8_t lookup(uint32_t unit) const;

    const uint16_t* fromTable;
    const ToEntry* toTable;
    int32_t toTableCount;
};

}  // namespace QVS
