// Two texts (masks from the settings file, file names from a listing): the wildcard match
// answers as the plain backtracking walk does, and the same both ways round for a plain name;
// the run's mask filter answers as IsMaskedOut does. Long texts only check that the match ends
// without harm, since the backtracking walk is exponential in the number of stars.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/wildcard_oracle.h"
#include "engine/mask_filter.h"
#include "util/text.h"
#include "util/wildcard.h"

namespace {

void Check(bool condition, const char* what, const std::string& a, const std::string& b) {
  if (!condition) {
    std::fprintf(stderr, "wildcard_fuzzer: %s: \"%s\" / \"%s\"\n", what, a.c_str(), b.c_str());
    abort();
  }
}

// Short enough, and with few enough stars, for the backtracking walk to finish at once.
bool SmallForBacktracking(const std::string& a, const std::string& b) {
  const auto stars = std::count(a.begin(), a.end(), '*') + std::count(b.begin(), b.end(), '*');
  return stars <= 5 && vw::CodePointCount(a) <= 16 && vw::CodePointCount(b) <= 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::string a = data.ConsumeRandomLengthString(4096);
  const std::string b = data.ConsumeRemainingBytesAsString();

  const bool match = vw::WildcardMatch(a, b);
  // The walk is the same both ways round when one text is a plain name; with wildcards on both
  // sides it need not be ("*" matches "*?p?*", not the other way round).
  const bool plain =
      a.find_first_of("*?") == std::string::npos || b.find_first_of("*?") == std::string::npos;
  if (plain) Check(match == vw::WildcardMatch(b, a), "not symmetric", a, b);
  if (SmallForBacktracking(a, b))
    Check(match == vw::testing::BacktrackingWildcardMatch(a, b), "differs from backtracking", a, b);

  // `b` as a mask list, `a` as a file name (a listing never yields an empty one).
  if (a.empty()) return 0;
  std::vector<std::string> masks;
  vw::SplitBy(b + ";", masks, ";");
  const vw::MaskFilter filter(&masks);
  Check(filter.IsMaskedOut(a) == vw::IsMaskedOut(a, masks), "mask filter differs", a, b);
  return 0;
}
