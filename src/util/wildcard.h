#pragma once
// Case-insensitive (Nordic) wildcard test with "*" and "?", symmetric in its two texts; and
// the test of a real file name against a pattern, where the name is taken literally: a file
// named "*" or "data.ba?" is a name, not a pattern.

#include <string>
#include <vector>

namespace vw {

bool WildcardMatch(const std::string& a, const std::string& b);

// A pattern with "*" and "?" against real names: wildcards count in the pattern only. For a
// name without wildcards it answers as WildcardMatch does.
class FilePattern {
 public:
  explicit FilePattern(const std::string& pattern);
  bool Matches(const std::string& name) const;

 private:
  std::u32string folded_;  // the pattern, folded to upper case
};

bool MatchFileName(const std::string& name, const std::string& pattern);
// True when some mask matches the file name; the masks are tested in list order.
bool IsMaskedOut(const std::string& fileName, const std::vector<std::string>& masks);

}  // namespace vw
