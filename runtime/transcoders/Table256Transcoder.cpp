/*
 * Converts a single-byte encoding described by two constant tables. The decoding direction indexes
 * a 256-unit table by byte. The encoding direction binary-searches a table of (unicode, byte)
 * entries sorted by unicode. buildToTable derives that sorted table from a byte table plus the
 * fullwidth forms.
 */
#include "transcoders/Table256Transcoder.h"

#include <algorithm>

#include "util/Exceptions.h"

namespace QVS {

Table256Transcoder::Table256Transcoder(const char16_t* encodingName, int32_t blockSize, const uint16_t* fromTable,
                                       const ToEntry* toTable, int32_t toTableCount)
    : Transcoder(encodingName, blockSize), fromTable(fromTable), toTable(toTable), toTableCount(toTableCount)
{
}

Table256Transcoder::~Table256Transcoder() = default;

void Table256Transcoder::buildToTable(const uint16_t* fromTable, ToEntry* toTable)
{
    // Fills 256 byte entries and then 94 fullwidth ones, 350 in all, which is TO_TABLE_SIZE.
    int32_t count = 0;
    for (int byte = 0; byte < 256; ++byte)
        toTable[count++] = {fromTable[byte], static_cast<uint8_t>(byte)};
    // Each fullwidth form maps to its ASCII byte; for example, 0x41 gives 0xFF01 + 0x41 - 0x21 =
    // U+FF21.
    for (int byte = 0x21; byte <= 0x7E; ++byte)
        toTable[count++] = {static_cast<uint16_t>(0xFF01 + byte - 0x21), static_cast<uint8_t>(byte)};
    // lookup's binary search needs this sort; entries with equal unicode stay side by side, and
    // the search returns whichever it reaches first.
    std::sort(toTable, toTable + count, [](const ToEntry& a, const ToEntry& b) { return a.unicode < b.unicode; });
}

uint8_t Table256Transcoder::lookup(uint32_t unit) const
{
    int32_t low = 0;
    // With toTableCount 0, high starts at -1 and the search returns 0 at once.
    int32_t high = toTableCount - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        if (toTable[middle].unicode == unit)
            return toTable[middle].byte;
        if (toTable[middle].unicode < unit)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // 0 stands for "no mapping", so a unit mapped to byte 0 is treated as unmapped too.
    return 0;
}

uint32_t Table256Transcoder::transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                                           uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes)
{
    // Each byte becomes exactly one unit, so bytesEaten equals the units written.
    const uint32_t n = std::min(sourceCount, maxUnits);
    for (uint32_t i = 0; i < n; ++i) {
        target[i] = fromTable[source[i]];
        charSizes[i] = 1;
    }
    bytesEaten = n;
    return n;
}

uint32_t Table256Transcoder::transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                                         uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable)
{
    charsEaten = 0;
    const uint32_t n = std::min(sourceCount, maxBytes);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t byte = lookup(source[i]);
        if (byte != 0)
            target[i] = byte;
        else if (replaceUnrepresentable)
            target[i] = '?';
        else
            throw TranscodingException();
    }
    charsEaten = n;
    return n;
}

bool Table256Transcoder::canTranscodeTo(uint32_t codePoint) const
{
    // Code points above 0xFFFF are rejected before the search, because table keys are 16-bit.
    return codePoint <= 0xFFFF && lookup(codePoint) != 0;
}

}  // namespace QVS
