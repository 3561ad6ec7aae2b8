#include "psutil/QVPSAtom.h"

namespace {

inline uint32_t RotateLeft5(uint32_t h) { return (h << 5) | (h >> 27); }

}  // namespace

uint32_t QVPSHashString(const char* bytes, uint32_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    uint32_t h = length;
    uint32_t groups = length / 4;
    for (uint32_t g = 0; g < groups; ++g, p += 4) {
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        h = RotateLeft5(h) ^ v;
    }
    uint32_t rest = length % 4;
    if (rest != 0) {
        // Tail bytes enter as signed values: stored hashes depend on it, and
        // it must not follow the compiler's choice for plain char.
        uint32_t t = 0;
        for (uint32_t i = 0; i < rest; ++i) {
            t = (t << 8) | static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[i])));
        }
        h = RotateLeft5(h) ^ t;
    }
    return h;
}

// Never destroyed: handles to it live in globals that are torn down at exit
// in no particular order.
const QVPSAtom& QVPSAtom::Empty() {
    static const QVPSAtom* const empty = new QVPSAtom("", 0, 0);
    return *empty;
}
