#pragma once

#include <string>

// One body for both document conversions: parse any of the three input
// forms, write with the given flags (3 compressed binary, 0 XML text).
// Returns false with "Parsing error" or "Saving error"; never throws.
bool ConvertDocument(const std::string& input, int flags, std::string& output, std::string& message);

inline bool ToBinaryImpl(const std::string& input, std::string& output, std::string& message) {
    return ConvertDocument(input, 3, output, message);
}

inline bool FromBinaryImpl(const std::string& input, std::string& output, std::string& message) {
    return ConvertDocument(input, 0, output, message);
}

// Inputs of this many bytes or more are refused: the parser counts in 32 bits.
constexpr size_t maxDocumentBytes = size_t(1) << 31;
