/*
 * Numeric edit rules without a widget: a per-character filter, the same filter over a whole
 * string, and conversion to a 64-bit value that is 0 unless the text is a whole signed decimal.
 */
#include "num_edit_filter.h"

#include <charconv>

namespace vw::controls {

bool NumEditAcceptsChar(char32_t key, int position) {
  if (key >= U'0' && key <= U'9') return true;
  return (key == U'+' || key == U'-') && position == 0;
}

std::string FilterNumEditText(const std::string& text) {
  // Every allowed character is ASCII, so bytes of other characters simply drop out.
  std::string kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Position is the index in the original text, not in kept, so "a-5" drops both 'a' and '-'
    // (index 1) and gives "5".
    if (c < 0x80 && NumEditAcceptsChar(c, static_cast<int>(i))) kept += text[i];
  }
  return kept;
}

std::int64_t NumEditValue(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    // from_chars takes '-' but not '+', so '+' is removed here; the digit check keeps "+-5" from
    // reading as -5.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return 0;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

}  // namespace vw::controls
