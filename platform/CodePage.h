#pragma once

#include <cstdint>

// Code-page services of the host, after the model of the Windows calls the
// runtime was designed around. Conversions go through iconv. Lengths are in
// units of the respective side; a source length of -1 means zero-terminated
// (the terminator is then converted and counted too); a target length of 0
// asks for the required size. A result of 0 means failure.
namespace QVPlatform {

constexpr uint32_t CP_UTF7 = 65000;
constexpr uint32_t CP_UTF8 = 65001;

constexpr uint32_t MB_PRECOMPOSED = 0x01;
constexpr uint32_t MB_ERR_INVALID_CHARS = 0x08;
constexpr uint32_t WC_SEPCHARS = 0x20;
constexpr uint32_t WC_COMPOSITECHECK = 0x200;

constexpr uint32_t MAP_FOLDCZONE = 0x10;
constexpr uint32_t MAP_PRECOMPOSED = 0x20;
constexpr uint32_t MAP_COMPOSITE = 0x40;

// The process's ANSI code page: always UTF-8 here.
uint32_t GetACP();

// Whether iconv can convert the code page (by its "CP<n>" name, or the
// standard name of the few pages iconv knows otherwise, e.g. 65000 UTF-7 and
// 65001 UTF-8). The UTF-16 pages 1200 and 1201 are not among them: the
// system converts UTF-16 through its own transcoders, not through code pages.
bool IsValidCodePage(uint32_t codePage);

// Lead bytes of the double-byte code pages 932, 936, 949, 950 and 1361.
bool IsDBCSLeadByteEx(uint32_t codePage, uint8_t byte);

// With MB_ERR_INVALID_CHARS invalid input fails; otherwise each invalid
// byte becomes U+FFFD.
int32_t MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* source, int32_t sourceLength,
                            char16_t* target, int32_t targetLength);

// Unmappable characters become `defaultChar` (when null: U+FFFD in UTF-8,
// "?" otherwise) and set
// *usedDefaultChar (when given).
int32_t WideCharToMultiByte(uint32_t codePage, uint32_t flags, const char16_t* source, int32_t sourceLength,
                            char* target, int32_t targetLength, const char* defaultChar, bool* usedDefaultChar);

// Unicode normalisation: MAP_PRECOMPOSED gives the canonical composition
// (NFC) and MAP_COMPOSITE the canonical decomposition (NFD); with
// MAP_FOLDCZONE the compatibility forms are folded too (NFKC, NFKD; alone, it
// gives NFKC). Both MAP_PRECOMPOSED and MAP_COMPOSITE together fail.
int32_t FoldStringW(uint32_t flags, const char16_t* source, int32_t sourceLength, char16_t* target,
                    int32_t targetLength);

}  // namespace QVPlatform
