/*
 * Keeps, per qualified element name, a list of registered XML and binary factory pairs, and
 * answers which pair a parser should use. registerClass changes the table under the lock and bumps
 * a generation counter. lookup answers from a per-thread cache and refills a slot under the lock,
 * through first, only when the slot holds another name or an older generation. findXMLFactory and
 * findBinaryFactory are thin wrappers over lookup.
 */
#include "xml/inc/QV_XMLClassRegistry.h"

#include "psutil/QVPSAtom.h"

namespace {

// Enters the critical section on construction and leaves it on destruction, so every return path
// releases the lock.
class Hold {
public:
    explicit Hold(QVPlatform::CriticalSection& lock) : lock(lock) { lock.enter(); }
    ~Hold() { lock.leave(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    QVPlatform::CriticalSection& lock;
};

// Every element a parser builds asks for its factory; a document uses few
// names, so most answers repeat.
struct CachedAnswer {
    uint64_t generation = 0;
    const QV_XMLNameSpace* nameSpace = nullptr;
    const QVPSAtom* localName = nullptr;
    QV_XMLFactoryFn xmlFactory = nullptr;
    QV_QuorinFactoryFn binaryFactory = nullptr;
};

constexpr uint32_t kCachedAnswers = 64;

}  // namespace

QV_XMLClassRegistry::QV_XMLClassRegistry() : lock(0)
{
    table.reserve(200);
}

QV_XMLClassRegistry& QV_XMLClassRegistry::instance()
{
    static QV_XMLClassRegistry* registry = new QV_XMLClassRegistry();
    return *registry;
}

int QV_XMLClassRegistry::registerClass(const QV_XMLQName& name, QV_XMLFactoryFn xmlFactory,
                                       QV_QuorinFactoryFn binaryFactory, bool atFront)
{
    Hold hold(lock);
    int32_t sequence = nextSequence++;
    QV_XMLClassRegistryEntry entry{sequence, xmlFactory, binaryFactory, atFront};
    std::deque<QV_XMLClassRegistryEntry>& list = table[name];
    // An atFront entry goes ahead of all earlier ones, so first returns the newest front
    // registration; a back entry only wins when the list was empty. Example: A registered at the
    // back, then B at the front, gives B.
    if (atFront)
        list.push_front(entry);
    else
        list.push_back(entry);
    // Bumping the generation makes every thread's cached answers stale, so the next lookup of any
    // name rereads the table.
    generation.fetch_add(1, std::memory_order_acq_rel);
    return sequence;
}

const QV_XMLClassRegistryEntry* QV_XMLClassRegistry::first(const QV_XMLQName& name)
{
    // When disabled, every name reports no entry; lookup calls this with the lock held.
    if (!enabled)
        return nullptr;
    auto it = table.find(name);
    if (it == table.end() || it->second.empty())
        return nullptr;
    return &it->second.front();
}

void QV_XMLClassRegistry::lookup(const QV_XMLQName& name, QV_XMLFactoryFn& xmlFactory,
                                 QV_QuorinFactoryFn& binaryFactory)
{
    thread_local CachedAnswer cache[kCachedAnswers];
    // Read before the table: an answer filled from a newer table under an
    // older number is only asked again.
    const uint64_t now = generation.load(std::memory_order_acquire);
    // The slot is the local name's atom id modulo 64, with a null local name using slot 0; ids 6
    // and 70 share slot 6 and evict each other.
    CachedAnswer& slot = cache[(name.localName != nullptr ? name.localName->id : 0) % kCachedAnswers];
    if (slot.generation != now || slot.nameSpace != name.nameSpace || slot.localName != name.localName) {
        Hold hold(lock);
        const QV_XMLClassRegistryEntry* entry = first(name);
        slot.generation = now;
        slot.nameSpace = name.nameSpace;
        slot.localName = name.localName;
        // A name with no entry caches null factories too, so repeated unknown names also skip the
        // lock.
        slot.xmlFactory = entry != nullptr ? entry->xmlFactory : nullptr;
        slot.binaryFactory = entry != nullptr ? entry->binaryFactory : nullptr;
    }
    xmlFactory = slot.xmlFactory;
    binaryFactory = slot.binaryFactory;
}

QV_XMLFactoryFn QV_XMLClassRegistry::findXMLFactory(const QV_XMLQName& name)
{
    QV_XMLFactoryFn xmlFactory;
    QV_QuorinFactoryFn binaryFactory;
    lookup(name, xmlFactory, binaryFactory);
    return xmlFactory;
}

QV_QuorinFactoryFn QV_XMLClassRegistry::findBinaryFactory(const QV_XMLQName& name)
{
    QV_XMLFactoryFn xmlFactory;
    QV_QuorinFactoryFn binaryFactory;
    lookup(name, xmlFactory, binaryFactory);
    return binaryFactory;
}
