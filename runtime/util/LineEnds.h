#pragma once

namespace QVS {

// Line-end texts of the runtime, narrow and wide.
inline constexpr char LINE_END_CR[] = "\r";
inline constexpr char LINE_END_LF[] = "\n";
inline constexpr char LINE_END_CRLF[] = "\r\n";
inline constexpr char16_t WIDE_LINE_END_CR[] = u"\r";
inline constexpr char16_t WIDE_LINE_END_LF[] = u"\n";
inline constexpr char16_t WIDE_LINE_END_CRLF[] = u"\r\n";

}  // namespace QVS
