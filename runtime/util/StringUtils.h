#pragma once

#include <cstdint>
#include <string>

namespace QVS {

class LCPTranscoder;

// Process code page <-> UTF-16. Never throw; a failed conversion gives "".
// toWide converts the whole string, embedded zero bytes included; toNarrow
// stops at the first zero unit.
std::u16string toWide(const std::string& text);
std::string toNarrow(const std::u16string& text);

// Decimal text.
std::u16string toWString(int32_t value);
std::u16string toWString(uint32_t value);

// Keeps the process code-page transcoder made at start-up (takes ownership).
void setLCPTranscoder(LCPTranscoder* transcoder);
LCPTranscoder* getLCPTranscoder();

// Radix (2, 8, 10, 16) text into target[0..maxChars] (maxChars digits plus the
// terminator). Digits "0123456789ABCDeF". Throws IllegalArgumentException
// ("zero sized target buffer", "target buffer is too small") and
// RuntimeException with code 1 for another radix. The signed form writes '-'
// first and then the magnitude with the same maxChars.
void binToText(uint32_t value, char16_t* target, uint32_t maxChars, uint32_t radix);
void binToText(int32_t value, char16_t* target, uint32_t maxChars, uint32_t radix);

// Unit-wise difference at the first mismatch; null counts as its length.
int32_t compareString(const char16_t* a, const char16_t* b);
// Copies at most maxChars units and a terminator (target holds maxChars + 1);
// true when the whole source fit.
bool copyNString(char16_t* target, const char16_t* source, uint32_t maxChars);
// new[] copy with terminator, owned by the caller; null for null.
char16_t* replicate(const char16_t* text);
// Throws IllegalArgumentException for modulus 0; null hashes like "".
uint64_t hashString(const char16_t* text, uint64_t modulus);

// Through the process transcoder service (case folding is ASCII-only).
int32_t compareIString(const std::u16string& a, const std::u16string& b);
int32_t compareIString(const char16_t* a, const char16_t* b);
void upperCase(char16_t* text);

}  // namespace QVS
