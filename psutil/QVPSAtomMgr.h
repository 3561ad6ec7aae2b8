#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "psutil/QVPSAtom.h"
#include "psutil/QVPSHashSet.h"
#include "threads/Mutex.h"
#include "util/CacheImpl.h"

struct QVPSAtomTableTraits {
    using Key = QVPSAtomKey;
    static uint32_t Hash(const Key& key) { return QVPSHashString(key.chars, key.length); }
    static bool Equal(const QVPSAtom& atom, const Key& key) {
        // Every byte counts: names read from binary data may hold zero bytes.
        return atom.name.size() == key.length &&
               (key.length == 0 || std::memcmp(atom.name.data(), key.chars, key.length) == 0);
    }
    static Key KeyOf(const QVPSAtom& atom) { return atom.GetKey(); }
};

// Owns every atom of the process. Interning is safe from any thread.
class QVPSAtomMgr : public QVS::CacheImpl {
public:
    QVPSAtomMgr(const QVS::CacheDescriptor& descriptor, uint32_t capacity);
    ~QVPSAtomMgr() override;

    // Interns (bytes, length). Null or empty text gives the empty atom.
    // Throws QVPSException code 0 when the table cannot grow.
    QVPSAtomRef FromString(const char* bytes, uint32_t length);
    QVPSAtomRef FromString(const std::string& text) {
        return FromString(text.data(), static_cast<uint32_t>(text.size()));
    }
    // Interns the modified UTF-8 form of a UTF-16 text.
    QVPSAtomRef FromWideString(const std::u16string& text);
    // Interns text from outside, which may be spelled in standard UTF-8 as
    // well as in modified UTF-8, under the spelling FromWideString gives the
    // same characters (QVPSUTF8::Respell): one name, one atom.
    QVPSAtomRef FromUTF8String(const char* bytes, uint32_t length);

    static QVPSAtomRef EmptyAtom() { return QVPSAtomRef(); }

    QVS::CacheStatistics getStatistics() override;

private:
    QVPSHashSet<QVPSAtom, QVPSAtomTableTraits> table;
    std::vector<QVPSAtom*> atoms;  // position i holds id i+1; owned
    QVS::Mutex lock;
};
