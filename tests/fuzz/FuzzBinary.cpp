// Binary XML -> tree -> XML text and both binary forms, each read back.
//
// The first byte picks how the rest is fed: 0 as it is (header included),
// 1 behind the plain header, 2 deflated behind the compressed header (so that
// mutations reach the records instead of breaking the deflate stream), 3 as a
// raw deflate body behind the compressed header (damaged streams).
#include <zlib.h>

#include "tests/fuzz/FuzzSupport.h"

namespace {

const std::string plainHeader("VESKQUORIN\x02\x00", 12);
const std::string compressedHeader("VESKQUORINZIP\x02\x00", 15);

std::string deflated(const uint8_t* data, size_t size)
{
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &bound, data, static_cast<uLong>(size), 6) != Z_OK)
        return std::string();
    out.resize(bound);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initializeOnce();
    if (size == 0)
        return -1;
    const uint8_t mode = data[0] & 3;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    std::string input;
    switch (mode) {
    case 0: input.assign(reinterpret_cast<const char*>(body), n); break;
    case 1: input = plainHeader + std::string(reinterpret_cast<const char*>(body), n); break;
    case 2: input = compressedHeader + deflated(body, n); break;
    default: input = compressedHeader + std::string(reinterpret_cast<const char*>(body), n); break;
    }
    std::unique_ptr<QV_XMLBasedObject> tree = fuzz::parse(input);
    if (tree)
        fuzz::checkRoundTrips(*tree);
    return 0;
}
