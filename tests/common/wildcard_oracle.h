#pragma once
// The wildcard match by plain backtracking: the reference the fast match is compared with, in
// the unit tests and the fuzz target.

#include <string>

#include "util/text.h"
#include "util/utf8.h"

namespace vw::testing {

// The backtracking algorithm written out as plainly as possible, positions from 1 as in its
// description. Exponential in the worst case: for short texts only.
inline bool BacktrackingMatch(const std::u32string& a, const std::u32string& b) {
  const std::size_t la = a.size(), lb = b.size();
  if (la == 0 && lb == 0) return true;
  if (la == 0) return b[0] == U'*';
  if (lb == 0) return a[0] == U'*';
  auto at = [](const std::u32string& s, std::size_t pos) { return s[pos - 1]; };
  auto rest = [](const std::u32string& s, std::size_t pos) { return s.substr(pos - 1); };
  bool r = true;
  std::size_t i = 1, j = 1;
  while (r && i <= la && j <= lb) {
    const char32_t ca = at(a, i), cb = at(b, j);
    if (ca == U'?' || cb == U'?') {
      ++i;
      ++j;
    } else if (ca == U'*') {
      ++i;
      if (i > la) {
        j = lb + 1;
      } else {
        bool found = false;
        for (std::size_t k = j; k <= lb && !found; ++k)
          found = BacktrackingMatch(rest(a, i), rest(b, k));
        if (found) {
          i = la + 1;
          j = lb + 1;
        } else {
          r = false;
        }
      }
    } else if (cb == U'*') {
      ++j;
      if (j > lb) {
        i = la + 1;
      } else {
        bool found = false;
        for (std::size_t k = i; k <= la && !found; ++k)
          found = BacktrackingMatch(rest(a, k), rest(b, j));
        if (found) {
          i = la + 1;
          j = lb + 1;
        } else {
          r = false;
        }
      }
    } else if (ca == cb) {
      ++i;
      ++j;
    } else {
      r = false;
    }
  }
  if (r && i > la) {
    while (j <= lb && at(b, j) == U'*') ++j;
    if (j <= lb) r = false;
  }
  if (r && j > lb) {
    while (i <= la && at(a, i) == U'*') ++i;
    if (i <= la) r = false;
  }
  return r;
}

// The same on UTF-8 texts, with the Nordic upper-casing of both; an invalid byte is a character
// of its own, equal only to the same byte.
inline bool BacktrackingWildcardMatch(const std::string& a, const std::string& b) {
  return BacktrackingMatch(utf8::Decode(UpperNordic(a)), utf8::Decode(UpperNordic(b)));
}

}  // namespace vw::testing
