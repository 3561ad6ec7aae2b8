/*
 * Decodes UTF-8 bytes into UTF-16 units and encodes them back, working on caller buffers and
 * stopping early rather than splitting a character. Lead-byte tables drive decoding: trailingBytes
 * picks the sequence length, LEAD_MASK and LEAD_MARK check the lead, and OFFSET removes the marker
 * bits that the shift-and-add loop leaves in. Both directions report how much input they consumed,
 * so a caller can resume with the rest.
 */
#include "transcoders/UTF8Transcoder.h"

#include "util/Exceptions.h"

namespace QVS {

namespace {

// By lead byte: number of trailing bytes.
int trailingBytes(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;  // ASCII, or a stray continuation byte rejected below
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Indexed by trailing-byte count; a lead is valid when its masked bits equal the mark, so a stray
// continuation byte (trail 0, top bit set) fails the check and throws.
const uint8_t LEAD_MASK[6] = {0x80, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
const uint8_t LEAD_MARK[6] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
// What the unmasked accumulation adds on top of the code point.
const uint32_t OFFSET[6] = {0, 0x3080, 0xE2080, 0x3C82080, 0xFA082080u, 0x82082080u};

// Units after which an out-of-range value ends the call instead of throwing,
// so that the caller gets the converted text first.
constexpr uint32_t REPORT_LATER_AFTER = 32;

}  // namespace

UTF8Transcoder::UTF8Transcoder(const char16_t* encodingName, int32_t blockSize)
    : Transcoder(encodingName, blockSize)
{
}

UTF8Transcoder::~UTF8Transcoder() = default;

uint32_t UTF8Transcoder::transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                                       uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes)
{
    bytesEaten = 0;
    if (sourceCount == 0 || maxUnits == 0)
        return 0;
    uint32_t in = 0;
    uint32_t out = 0;
    while (in < sourceCount && out < maxUnits) {
        const uint8_t lead = source[in];
        if (lead < 0x80) {
            target[out] = lead;
            charSizes[out++] = 1;
            ++in;
            continue;
        }
        const int trail = trailingBytes(lead);
        // E.g. lead 0xE2 with two bytes remaining needs three, so bytesEaten ends just before it.
        if (sourceCount - in < static_cast<uint32_t>(trail) + 1)
            break;  // incomplete: left for the next call
        if ((lead & LEAD_MASK[trail]) != LEAD_MARK[trail])
            throw UTFDataFormatException();
        uint32_t value = lead;
        for (int i = 1; i <= trail; ++i) {
            const uint8_t next = source[in + i];
            if ((next & 0xC0) != 0x80)
                throw UTFDataFormatException();
            value = (value << 6) + next;
        }
        // Worked example for C3 A9: value becomes (0xC3 << 6) + 0xA9 = 0x3169, and subtracting
        // OFFSET[1] = 0x3080 leaves 0xE9.
        value -= OFFSET[trail];
        const uint8_t size = static_cast<uint8_t>(trail + 1);
        if (value < 0x10000) {
            target[out] = static_cast<char16_t>(value);
            charSizes[out++] = size;
        } else if (value <= 0x10FFFF) {
            // A supplementary character needs two free units; without them the loop stops before
            // consuming its bytes, so no half pair is written.
            if (maxUnits - out < 2)
                break;
            target[out] = static_cast<char16_t>(((value - 0x10000) >> 10) + 0xD800);
            charSizes[out++] = size;
            target[out] = static_cast<char16_t>((value & 0x3FF) + 0xDC00);
            // Size 0 on the low surrogate marks it as part of the bytes counted on the high one,
            // so the sizes still sum to bytesEaten.
            charSizes[out++] = 0;
        } else {
            // With more than 32 units already converted, the call returns them; the next call
            // starts at the bad sequence with out at 0 and throws there.
            if (out > REPORT_LATER_AFTER)
                break;
            throw TranscodingException();
        }
        in += size;
    }
    bytesEaten = in;
    return out;
}

uint32_t UTF8Transcoder::transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                                     uint32_t maxBytes, uint32_t& charsEaten, bool /*replaceUnrepresentable*/)
{
    charsEaten = 0;
    if (sourceCount == 0 || maxBytes == 0)
        return 0;
    uint32_t in = 0;
    uint32_t out = 0;
    while (in < sourceCount) {
        uint32_t value = source[in];
        uint32_t units = 1;
        if (value >= 0xD800 && value <= 0xDBFF) {
            if (in + 1 == sourceCount)
                break;  // its low half may come with the next call
            const uint32_t next = source[in + 1];
            // A high surrogate without its low half is written on its own;
            // the unit after it is a character of its own.
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Example: D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600, which is
                // written as four bytes.
                value = (value - 0xD800) * 0x400 + (next - 0xDC00) + 0x10000;
                units = 2;
            }
        }
        const uint32_t length = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        // A character that does not fit ends the call whole; charsEaten then points at it, so
        // partial sequences are never written.
        if (maxBytes - out < length)
            break;
        switch (length) {
        case 1:
            target[out] = static_cast<uint8_t>(value);
            break;
        case 2:
            target[out] = static_cast<uint8_t>(0xC0 | (value >> 6));
            target[out + 1] = static_cast<uint8_t>(0x80 | (value & 0x3F));
            break;
        case 3:
            target[out] = static_cast<uint8_t>(0xE0 | (value >> 12));
            target[out + 1] = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
            target[out + 2] = static_cast<uint8_t>(0x80 | (value & 0x3F));
            break;
        default:
            target[out] = static_cast<uint8_t>(0xF0 | (value >> 18));
            target[out + 1] = static_cast<uint8_t>(0x80 | ((value >> 12) & 0x3F));
            target[out + 2] = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
            target[out + 3] = static_cast<uint8_t>(0x80 | (value & 0x3F));
            break;
        }
        out += length;
        in += units;
    }
    charsEaten = in;
    return out;
}

bool UTF8Transcoder::canTranscodeTo(uint32_t codePoint) const
{
    return codePoint < 0x110000;
}

}  // namespace QVS
