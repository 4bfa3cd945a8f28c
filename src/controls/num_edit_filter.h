#pragma once
// The numeric edit's rules without a widget: which typed character is kept, the same rule
// applied to a whole text, and the text's value as a 64-bit integer.

#include <cstdint>
#include <string>

namespace vw::controls {

// True when `key` typed so that it lands at `position` (0 = first character) is kept:
// a digit anywhere, "+" or "-" only as the first character.
bool NumEditAcceptsChar(char32_t key, int position);

// `text` without the characters the key rule would not have let in at their position.
std::string FilterNumEditText(const std::string& text);

// The text as a decimal 64-bit integer with an optional sign; 0 when it is not one
// (empty, a lone sign, other characters, or out of range).
std::int64_t NumEditValue(const std::string& text);

}  // namespace vw::controls
