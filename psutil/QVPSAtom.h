#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

// The view of an atom's text that the atom table hashes and compares.
struct QVPSAtomKey {
    const char* chars;
    uint32_t length;
};

// Hash of an 8-bit text: the length, then each 4-byte group rotated in, then
// the tail bytes taken as signed values (so bytes of 0x80 and above set all
// higher bits of the tail word).
uint32_t QVPSHashString(const char* bytes, uint32_t length);

// An interned 8-bit string with its process-wide number. Owned by the atom
// manager and never freed while the process lives; the empty atom (id 0) is
// the only atom outside the manager's table.
class QVPSAtom {
public:
    QVPSAtom(const char* bytes, uint32_t length, uint32_t id) : name(bytes, length), id(id) {}
    QVPSAtom(const QVPSAtom&) = delete;
    QVPSAtom& operator=(const QVPSAtom&) = delete;

    const std::string& GetName() const { return name; }
    uint32_t GetId() const { return id; }
    QVPSAtomKey GetKey() const { return {name.data(), static_cast<uint32_t>(name.size())}; }

    // The process-wide empty atom: empty name, id 0.
    static const QVPSAtom& Empty();

    const std::string name;
    const uint32_t id;
    // Facts about the text that a higher layer derived once and keeps here
    // (the text never changes): bits that layer defines, 0 = nothing known.
    mutable std::atomic<uint8_t> traits{0};
};

// The handle by which the system holds an atom. A default handle refers to
// the empty atom; two handles denote the same name exactly when they point
// to the same atom.
class QVPSAtomRef {
public:
    QVPSAtomRef() : atom(&QVPSAtom::Empty()) {}
    explicit QVPSAtomRef(const QVPSAtom* atom) : atom(atom != nullptr ? atom : &QVPSAtom::Empty()) {}

    const QVPSAtom* Get() const { return atom; }
    const QVPSAtom* operator->() const { return atom; }
    const QVPSAtom& operator*() const { return *atom; }

    uint32_t GetId() const { return atom->id; }
    const std::string& GetName() const { return atom->name; }
    bool IsEmpty() const { return atom->id == 0; }

    bool operator==(const QVPSAtomRef& other) const { return atom == other.atom; }
    bool operator!=(const QVPSAtomRef& other) const { return atom != other.atom; }

private:
    const QVPSAtom* atom;
};
