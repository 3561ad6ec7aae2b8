#include "xml/inc/QV_XMLClassRegistry.h"

namespace {

class Hold {
public:
    explicit Hold(QVPlatform::CriticalSection& lock) : lock(lock) { lock.enter(); }
    ~Hold() { lock.leave(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    QVPlatform::CriticalSection& lock;
};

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
    if (atFront)
        list.push_front(entry);
    else
        list.push_back(entry);
    return sequence;
}

const QV_XMLClassRegistryEntry* QV_XMLClassRegistry::first(const QV_XMLQName& name)
{
    if (!enabled)
        return nullptr;
    auto it = table.find(name);
    if (it == table.end() || it->second.empty())
        return nullptr;
    return &it->second.front();
}

QV_XMLFactoryFn QV_XMLClassRegistry::findXMLFactory(const QV_XMLQName& name)
{
    Hold hold(lock);
    const QV_XMLClassRegistryEntry* entry = first(name);
    return entry != nullptr ? entry->xmlFactory : nullptr;
}

QV_QuorinFactoryFn QV_XMLClassRegistry::findBinaryFactory(const QV_XMLQName& name)
{
    Hold hold(lock);
    const QV_XMLClassRegistryEntry* entry = first(name);
    return entry != nullptr ? entry->binaryFactory : nullptr;
}
