#pragma once
// A whole-number setting as its number field holds it: the text is what the field shows and
// the settings file stores (a value edited by hand into a word stays that word), the number
// is what the program uses, read once whenever the text is set.

#include <cstdint>
#include <optional>
#include <string>

namespace vw {

class WholeNumberSetting {
 public:
  explicit WholeNumberSetting(std::string text = "");

  const std::string& Text() const { return text_; }
  // The text as a decimal 64-bit whole number; none when it is not one.
  std::optional<std::int64_t> Number() const { return number_; }
  std::int64_t NumberOr(std::int64_t fallback) const { return number_.value_or(fallback); }

  friend bool operator==(const WholeNumberSetting& a, const WholeNumberSetting& b) {
    return a.text_ == b.text_;
  }

 private:
  std::string text_;
  std::optional<std::int64_t> number_;
};

}  // namespace vw
