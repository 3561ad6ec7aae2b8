#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "platform/CriticalSection.h"
#include "xml/inc/QV_XMLQName.h"

class QV_XMLBasedObject;
class QV_XMLAttributeList;
class QV_QuorinParser;

typedef QV_XMLBasedObject* (*QV_XMLFactoryFn)(const QV_XMLQName& classID, QV_XMLAttributeList& attributes);
typedef QV_XMLBasedObject* (*QV_QuorinFactoryFn)(const QV_XMLQName& classID, QV_QuorinParser& parser);

// Optional listener of the parsers; nothing in the module installs one.
class QV_XMLParseObserver {
public:
    virtual void unknownElement(bool binary, const QV_XMLQName& name) = 0;
    virtual void unhandledAttribute(bool binary, const QV_XMLQName& classID,
                                    const QV_XMLQName& attributeName) = 0;
    virtual void elementCreated(bool binary, const QV_XMLQName& name) = 0;
    virtual ~QV_XMLParseObserver() = default;
};

struct QV_XMLClassRegistryEntry {
    int32_t sequence;
    QV_XMLFactoryFn xmlFactory;
    QV_QuorinFactoryFn binaryFactory;
    bool atFront;
};

// Process-wide map from qualified element name to its factories. The first
// registration of a name wins unless a later one asks to go to the front.
class QV_XMLClassRegistry {
public:
    static QV_XMLClassRegistry& instance();

    int registerClass(const QV_XMLQName& name, QV_XMLFactoryFn xmlFactory,
                      QV_QuorinFactoryFn binaryFactory, bool atFront);
    QV_XMLFactoryFn findXMLFactory(const QV_XMLQName& name);
    QV_QuorinFactoryFn findBinaryFactory(const QV_XMLQName& name);

    QV_XMLParseObserver* getObserver() const { return observer; }
    // Hooks for a host; the module itself never calls them.
    void setObserver(QV_XMLParseObserver* o) { observer = o; }
    void setEnabled(bool e)
    {
        enabled = e;
        generation.fetch_add(1, std::memory_order_acq_rel);
    }

private:
    QV_XMLClassRegistry();
    const QV_XMLClassRegistryEntry* first(const QV_XMLQName& name);
    // Both factories of the name: from a small per-thread cache of earlier
    // answers while no registration has changed the table since.
    void lookup(const QV_XMLQName& name, QV_XMLFactoryFn& xmlFactory, QV_QuorinFactoryFn& binaryFactory);

    QV_XMLParseObserver* observer = nullptr;
    bool enabled = true;
    std::unordered_map<QV_XMLQName, std::deque<QV_XMLClassRegistryEntry>, QV_XMLQNameHash> table;
    int32_t nextSequence = 0;
    // Changes with every registration and switch; cached answers carry it.
    std::atomic<uint64_t> generation{1};
    QVPlatform::CriticalSection lock;
};
