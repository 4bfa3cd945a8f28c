#pragma once
// Text functions shared by every subsystem: sizes, intervals, searches, splits and the
// Nordic case folding. Texts are UTF-8; every position and length counts code points
// (positions from 1, 0 = not found), and no function splits a multi-byte character.
// Decimals are always written and read with a comma, whatever the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vw {

// --- UTF-8 ---
std::u32string Utf8ToU32(std::string_view text);  // invalid bytes map to U+FFFD
std::string U32ToUtf8(std::u32string_view text);
std::size_t CodePointCount(std::string_view text);
// Up to `count` code points from code point index `first` (0-based).
std::string Utf8Substr(std::string_view text, std::size_t first,
                       std::size_t count = std::string::npos);

// --- Sizes and numbers ---
std::string FormatSize(std::int64_t bytes);               // "1,50 KB", "1023 Byte(s)"
std::string IntToStrPad(int digits, std::int64_t value);  // (2, 5) -> "05"
std::int64_t RoundUp(double value);                       // ceiling
std::string FormatFixed(double value, int decimals);      // "%.Nf" with a decimal comma
std::string FormatGeneral(double value);                  // "%.15g" with a decimal comma
// Whole text (blanks around it allowed) with a decimal comma; a '.' is refused, since in a
// comma text it can only be a thousands separator.
[[nodiscard]] std::optional<double> ParseDecimal(std::string_view text);
// Whole text, decimal.
[[nodiscard]] std::optional<std::int64_t> ParseInt64(std::string_view text);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);

// --- Time spans (day numbers: 1.0 = one day) ---
std::string FormatInterval(double span);  // 7.0 -> "168:00:00"
[[nodiscard]] bool ParseInterval(const std::string& text, double& span);

// --- Searches and splits ---
int PosFrom(const std::string& part, const std::string& text, bool ignoreCase, int start);
int LastPos(const std::string& part, const std::string& text, bool ignoreCase);
int FirstPosOfAny(const std::string& text, const std::string& characters);
// Clears `list`, then adds every piece ended by `separator` (one code point).
void SplitBy(const std::string& text, std::vector<std::string>& list, const std::string& separator);
bool TakeField(std::string& text, std::string& field, const std::string& separators,
               bool skipLeading);

// --- Blanks: three sets, each for the texts that use it ---
// Space and tab: the blanks of a settings line and of a date text.
inline bool IsSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}
// Every byte up to the space: blanks and control characters, as a field of a line is trimmed.
inline bool IsSpaceOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
std::string TrimSpacesAndTabs(std::string_view text);
std::string TrimSpacesAndControls(std::string_view text);
// Space, tab, CR and LF: the blanks around a line of a key or signature file.
std::string TrimSpacesAndLineBreaks(std::string_view text);

// --- Nordic letter case: ASCII letters and Å Ä Ö Ü / å ä ö ü only ---
std::string LowerNordic(std::string_view text);
std::string UpperNordic(std::string_view text);
bool SameTextNordic(const std::string& a, const std::string& b, bool ignoreCase);

}  // namespace vw
