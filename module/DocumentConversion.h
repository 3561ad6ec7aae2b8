#pragma once

#include <cstddef>
#include <string>

class QVPS_OutputStream;

// One body for both document conversions: parse any of the three input
// forms, write with the given flags (3 compressed binary, 0 XML text) to the
// stream. Returns false with "Parsing error" or "Saving error"; never throws.
// The input is read in place and must not change during the call.
bool ConvertDocument(const char* input, size_t size, int flags, QVPS_OutputStream& output, std::string& message);

// The same, collecting the output in a string.
bool ConvertDocument(const std::string& input, int flags, std::string& output, std::string& message);

inline bool ToBinaryImpl(const std::string& input, std::string& output, std::string& message) {
    return ConvertDocument(input, 3, output, message);
}

inline bool FromBinaryImpl(const std::string& input, std::string& output, std::string& message) {
    return ConvertDocument(input, 0, output, message);
}

// Inputs of this many bytes or more are refused: the parser counts in 32 bits.
constexpr size_t maxDocumentBytes = size_t(1) << 31;
