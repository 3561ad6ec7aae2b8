/*
 * Stores the encoding name, with null turned into an empty name, and the block size for
 * subclasses.
 */
#include "transcoders/Transcoder.h"

namespace QVS {

Transcoder::Transcoder(const char16_t* encodingName, int32_t blockSize)
    : encodingName(encodingName != nullptr ? encodingName : u""), blockSize(blockSize)
{
}

Transcoder::~Transcoder() = default;

}  // namespace QVS
