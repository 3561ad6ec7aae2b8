/*
 * Reads the process's CPU set with sched_getaffinity and packs CPUs 0 to 63 into a bitmask; higher
 * CPUs are left out.
 */
#include "platform/ProcessAffinity.h"

#include <sched.h>

namespace QVPlatform {

uint64_t getProcessAffinityMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= uint64_t(1) << cpu;
    return mask;
}

}  // namespace QVPlatform
