#include "psutil/QVPSHashSet.h"

#include <algorithm>
#include <cstdint>

namespace {

// Starting at 3, each entry is the largest prime not above 1.1 times the one
// before it (or the next prime when none lies in that range), so tables grow
// by about a tenth at least and never land on a composite size.
const uint32_t kPrimes[147] = {
    3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u,
    37u, 41u, 43u, 47u, 53u, 59u, 61u, 67u, 73u, 79u,
    83u, 89u, 97u, 103u, 113u, 127u, 139u, 151u, 163u, 179u,
    193u, 211u, 229u, 251u, 271u, 293u, 317u, 347u, 379u, 409u,
    449u, 491u, 523u, 571u, 619u, 677u, 743u, 811u, 887u, 971u,
    1063u, 1163u, 1279u, 1399u, 1531u, 1669u, 1831u, 2011u, 2207u, 2423u,
    2663u, 2927u, 3217u, 3533u, 3881u, 4261u, 4679u, 5119u, 5623u, 6173u,
    6781u, 7459u, 8191u, 9007u, 9907u, 10891u, 11971u, 13163u, 14479u, 15923u,
    17509u, 19259u, 21179u, 23293u, 25621u, 28183u, 30983u, 34061u, 37463u, 41203u,
    45319u, 49843u, 54799u, 60271u, 66293u, 72911u, 80191u, 88177u, 96989u, 106681u,
    117331u, 129061u, 141961u, 156157u, 171763u, 188939u, 207821u, 228601u, 251443u, 276587u,
    304223u, 334643u, 368107u, 404851u, 445321u, 489851u, 538829u, 592693u, 651943u, 717133u,
    788819u, 867689u, 954451u, 1049891u, 1154863u, 1270343u, 1397359u, 1537061u, 1690757u, 1859831u,
    2045789u, 2250359u, 2475383u, 2722919u, 2995199u, 3294701u, 3624167u, 3986581u, 4385209u, 4823729u,
    5306099u, 5836673u, 6420307u, 7062337u, 7768567u, 8545417u, 9399937u,
};

}  // namespace

uint32_t QVPSHashSetNextPrime(uint32_t n) {
    const uint32_t* end = kPrimes + sizeof(kPrimes) / sizeof(kPrimes[0]);
    const uint32_t* p = std::lower_bound(kPrimes, end, n);
    return p == end ? 0 : *p;
}

uint32_t QVPSHashPointer(const void* pointer) {
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
    uint32_t x = static_cast<uint32_t>(v >> 32) ^ static_cast<uint32_t>(v);
    return x ^ (x >> 3);
}
