#include "util/wildcard.h"

#include <algorithm>
#include <vector>

#include "util/utf8.h"

namespace vw {

namespace {

// The match is defined by a backtracking walk: at a "*" it tries the rest of one text against
// every suffix of the other, in turn. Run literally that is exponential in the number of stars.
// Here every answer is a table entry over the pair of positions (i, j), filled from the ends of
// the texts towards their starts, so each is computed once: O(|A| x |B|) time, O(|B|) memory,
// no recursion and no length limit. The tests compare it with the literal walk.
//
// For positions i in A and j in B:
//   Match(i, j)  the answer for the suffixes A[i..] and B[j..] as a fresh comparison;
//   Walk(i, j)   the answer when the walk reaches (i, j) inside a comparison (the end rules
//                differ from the start rules: a fresh empty A matches a B that begins with "*",
//                a walk that used up A needs the rest of B to be all stars);
//   SplitA(i, k) = Match(i, k) or Match(i, k+1) ... or Match(i, |B|-1)  (a star in A);
//   SplitB(j, k) = Match(k, j) or Match(k+1, j) ... or Match(|A|-1, j)  (a star in B).

constexpr char32_t kStar = U'*';
constexpr char32_t kAny = U'?';

// All-stars test of every suffix: stars[k] is true when s[k..] holds only "*".
std::vector<unsigned char> StarSuffixes(const std::u32string& s) {
  std::vector<unsigned char> stars(s.size() + 1, 1);
  for (std::size_t k = s.size(); k-- > 0;) stars[k] = stars[k + 1] && s[k] == kStar;
  return stars;
}

// Without a star on either side the walk never splits: one pass decides.
bool MatchWithoutStars(const std::u32string& a, const std::u32string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k] && a[k] != kAny && b[k] != kAny) return false;
  return true;
}

bool Match(const std::u32string& a, const std::u32string& b) {
  const std::size_t n = a.size(), m = b.size();
  if (a.find(kStar) == std::u32string::npos && b.find(kStar) == std::u32string::npos)
    return MatchWithoutStars(a, b);

  const std::vector<unsigned char> starsA = StarSuffixes(a), starsB = StarSuffixes(b);
  // Rows i + 1 ("next") and i ("cur") of Walk, Match and SplitA; SplitB per column.
  std::vector<unsigned char> walkNext(m + 1), walkCur(m + 1), matchCur(m + 1);
  std::vector<unsigned char> splitANext(m + 1, 0), splitACur(m + 1, 0), splitB(m + 1, 0);

  // Row i = n: A is used up.
  for (std::size_t j = 0; j <= m; ++j) walkNext[j] = starsB[j];
  bool answer = n == 0 && (m == 0 || b[0] == kStar);

  for (std::size_t i = n; i-- > 0;) {
    walkCur[m] = starsA[i];  // B is used up
    matchCur[m] = a[i] == kStar;
    splitACur[m] = 0;
    for (std::size_t j = m; j-- > 0;) {
      const char32_t ca = a[i], cb = b[j];
      bool walk = false;
      if (ca == kAny || cb == kAny) {  // first rule: a "?" takes one of each, even a star
        walk = walkNext[j + 1];
      } else if (ca == kStar) {  // the star ends A, or A's rest against every suffix of B
        walk = i + 1 == n || splitANext[j];
      } else if (cb == kStar) {
        walk = j + 1 == m || splitB[j + 1];
      } else {
        walk = ca == cb && walkNext[j + 1];
      }
      walkCur[j] = walk;
      matchCur[j] = walk;  // both texts non-empty: a fresh comparison starts walking
      splitACur[j] = matchCur[j] || splitACur[j + 1];
      splitB[j] = matchCur[j] || splitB[j];
    }
    if (i == 0) answer = m == 0 ? a[0] == kStar : matchCur[0];
    std::swap(walkNext, walkCur);
    std::swap(splitANext, splitACur);
  }
  return answer;
}

std::u32string FoldedUpper(const std::string& text) {
  std::u32string units = utf8::Decode(text);
  std::transform(units.begin(), units.end(), units.begin(), utf8::UpperNordic);
  return units;
}

char32_t UpperAscii(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// Wildcards in the pattern only: at a "*" the match first takes nothing and, when the rest
// fails, one more character of the name, resuming from the last star only (a later star
// makes every earlier choice final), so the cost stays near the length of the name.
template <typename Name, typename Fold>
bool GlobMatch(const std::u32string& pattern, const Name& name, Fold fold) {
  const std::size_t n = name.size(), m = pattern.size();
  std::size_t i = 0, j = 0, star = std::u32string::npos, resume = 0;
  while (i < n) {
    if (j < m && pattern[j] == kStar) {
      star = j++;
      resume = i;
    } else if (j < m && (pattern[j] == kAny || pattern[j] == fold(name[i]))) {
      ++i;
      ++j;
    } else if (star != std::u32string::npos) {
      j = star + 1;
      i = ++resume;
    } else {
      return false;
    }
  }
  while (j < m && pattern[j] == kStar) ++j;
  return j == m;
}

}  // namespace

bool WildcardMatch(const std::string& a, const std::string& b) {
  return Match(FoldedUpper(a), FoldedUpper(b));
}

FilePattern::FilePattern(const std::string& pattern) : folded_(FoldedUpper(pattern)) {}

bool FilePattern::Matches(const std::string& name) const {
  // An ASCII name needs no decoding: its bytes are its characters.
  const bool asciiName =
      std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
  if (asciiName)
    return GlobMatch(folded_, name,
                     [](char c) { return UpperAscii(static_cast<unsigned char>(c)); });
  return GlobMatch(folded_, FoldedUpper(name), [](char32_t c) { return c; });
}

bool MatchFileName(const std::string& name, const std::string& pattern) {
  return FilePattern(pattern).Matches(name);
}

bool IsMaskedOut(const std::string& fileName, const std::vector<std::string>& masks) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const std::string& mask) { return MatchFileName(fileName, mask); });
}

}  // namespace vw
