#pragma once

#include <cstdint>
#include <string>

#include "transcoders/Transcoder.h"

namespace QVS {

// One registered encoding name: its number and the transcoder it makes.
class ENameMap {
public:
    ENameMap(const char16_t* encodingName, int32_t id);
    ENameMap(const ENameMap&) = delete;
    ENameMap& operator=(const ENameMap&) = delete;
    virtual ~ENameMap();

    // A new transcoder for this encoding, owned by the caller.
    virtual Transcoder* makeNew(int32_t blockSize) const = 0;

    const char16_t* getEncodingName() const { return encodingName.c_str(); }
    int32_t getId() const { return id; }

private:
    std::u16string encodingName;
    int32_t id;
};

template <class T>
class ENameMapFor : public ENameMap {
public:
    ENameMapFor(const char16_t* encodingName, int32_t id) : ENameMap(encodingName, id) {}
    Transcoder* makeNew(int32_t blockSize) const override { return new T(getEncodingName(), blockSize); }
};

template <class T>
class EEndianNameMapFor : public ENameMap {
public:
    // swapped: code units are stored in the order opposite to the host's.
    EEndianNameMapFor(const char16_t* encodingName, int32_t id, bool swapped)
        : ENameMap(encodingName, id), swapped(swapped) {}
    Transcoder* makeNew(int32_t blockSize) const override
    {
        return new T(getEncodingName(), blockSize, swapped);
    }
    bool isSwapped() const { return swapped; }

private:
    bool swapped;
};

}  // namespace QVS
