#include "util/Tracer.h"

#include <map>

#include "threads/Guard.h"
#include "threads/Mutex.h"
#include "util/TracerList.h"

namespace QVS {

namespace {

// The tracers a host registered, owned until process end. Before deleting
// one, its table entry goes, so a late lookup never meets a dead tracer.
struct TracerRegistry {
    ~TracerRegistry()
    {
        if (tracers.empty())
            return;
        TracerList* table = TracerList::instance();
        for (auto& item : tracers)
            table->remove(item.second.get());
    }

    Mutex lock{0};
    std::map<std::string, std::unique_ptr<Tracer>> tracers;
};

TracerRegistry& registry()
{
    static TracerRegistry instance;
    return instance;
}

}  // namespace

Tracer::~Tracer() = default;

Tracer* getTracer(const char* name)
{
    return TracerList::instance()->lookup(name != nullptr ? name : "");
}

Tracer* systemTracerFor(int32_t level)
{
    Tracer* tracer = getTracer("system");
    return tracer != nullptr && (tracer->flags & static_cast<uint32_t>(level)) != 0 ? tracer : nullptr;
}

bool registerTracer(const std::string& name, std::unique_ptr<Tracer> tracer)
{
    if (tracer == nullptr)
        return false;
    TracerRegistry& r = registry();
    Guard guard(r.lock);
    if (r.tracers.count(name) != 0)
        return false;
    if (!TracerList::instance()->add(name, tracer.get()))
        return false;
    r.tracers.emplace(name, std::move(tracer));
    return true;
}

}  // namespace QVS
