/*
 * Out-of-line virtual destructor of the abstract code-page converter.
 */
#include "transcoders/LCPTranscoder.h"

namespace QVS {

LCPTranscoder::~LCPTranscoder() = default;

}  // namespace QVS
