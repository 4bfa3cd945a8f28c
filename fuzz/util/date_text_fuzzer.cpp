// Date-time texts as the settings file may hold them (the last-backup column, edited by hand
// or written under another locale): any text is read or refused without harm, and a date read
// is written back to a text that reads to the same second. The locale is the environment's
// (LC_ALL, LC_TIME), set up as the programs do; the C locale by default.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/datetime.h"
#include "util/process_locale.h"

namespace {

void Check(bool condition, const char* what, const std::string& text) {
  if (!condition) {
    std::fprintf(stderr, "date_text_fuzzer: %s: \"%s\"\n", what, text.c_str());
    abort();
  }
}

bool SameSecond(const vw::DateTimeParts& a, const vw::DateTimeParts& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vw::SetUpProcessLocale();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<vw::DayNumber> read = vw::TextToDateTime(text);
  if (!read) return 0;
  const vw::DayNumber value = *read;
  Check(std::isfinite(value), "date not finite", text);
  const vw::DateTimeParts parts = vw::DecodeDateTime(value);
  Check(parts.millisecond == 0, "a date text read to part of a second", text);

  const std::string written = vw::DateTimeToText(value);
  const std::optional<vw::DayNumber> again = vw::TextToDateTime(written);
  Check(again.has_value(), "written date does not read", written);
  Check(SameSecond(vw::DecodeDateTime(*again), parts), "written date reads to another", written);
  return 0;
}
