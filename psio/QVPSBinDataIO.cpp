/*
 * Builds a tag byte from the type plus a width code; any unlisted width gets the 8-byte code.
 */
#include "psio/QVPSBinDataIO.h"

uint8_t QVPSBinDataIO::MakeTag(uint8_t type, uint32_t width) {
    switch (width) {
        case 0: return type;
        case 1: return type | 0x20;
        case 2: return type | 0x40;
        case 4: return type | 0x60;
        default: return type | 0x80;
    }
}
