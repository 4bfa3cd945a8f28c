// Number and interval texts as they come from the settings file (or a hand-edited one): each
// reader accepts or refuses any text without harm, and what it accepts is written back to a
// text that reads to the same number (a span: the same span cut to the second).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/ini_file.h"
#include "util/text.h"

namespace {

constexpr double kLongestSpan = 3652059;  // 0001-01-01 to 9999-12-31 in days

void Check(bool condition, const char* what, const std::string& text) {
  if (!condition) {
    std::fprintf(stderr, "number_text_fuzzer: %s: \"%s\"\n", what, text.c_str());
    abort();
  }
}

void CheckInterval(const std::string& text) {
  double span = 0;
  if (!vw::ParseInterval(text, span)) return;
  Check(std::isfinite(span) && span >= 0, "interval not a finite, non-negative span", text);
  // Beyond the days a date can count (to the year 9999) a span has no use, and a double cannot
  // hold it to the second.
  if (span > kLongestSpan) return;
  // Shown cut to the whole second below, as the time left until a backup.
  const std::string shown = vw::FormatInterval(span);
  double again = -1;
  Check(vw::ParseInterval(shown, again), "a span shown does not read", shown);
  const double cut = (span - again) * 86400;
  Check(cut > -1e-3 && cut < 1 + 1e-3, "a span shown is not the span cut to the second", text);
}

void CheckDecimal(const std::string& text) {
  const std::optional<double> value = vw::ParseDecimal(text);
  if (!value) return;
  Check(std::isfinite(*value), "decimal not finite", text);
  // Written with 15 significant digits: read back within their precision.
  const std::string written = vw::FormatGeneral(*value);
  const std::optional<double> again = vw::ParseDecimal(written);
  Check(again.has_value(), "written decimal does not read", written);
  Check(again && std::fabs(*again - *value) <= std::fabs(*value) * 1e-14,
        "written decimal reads to another", written);
}

void CheckIntegers(const std::string& text) {
  if (const std::optional<std::int64_t> value = vw::ParseInt64(text)) {
    Check(vw::ParseInt64(std::to_string(*value)) == value,
          "written 64-bit integer reads to another", text);
    Check(vw::StrToInt64Def(text, *value ^ 1) == *value, "the fallback reader differs", text);
  } else {
    Check(vw::StrToInt64Def(text, 42) == 42, "refused text without the fallback", text);
  }
  if (const std::optional<int> number = vw::ParseIniInteger(text))
    Check(vw::ParseIniInteger(std::to_string(*number)) == number,
          "written settings integer reads to another", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckInterval(text);
  CheckDecimal(text);
  CheckIntegers(text);
  return 0;
}
