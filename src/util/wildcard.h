#pragma once
// Case-insensitive (Nordic) wildcard test with "*" and "?", symmetric in its two texts.

#include <string>
#include <vector>

namespace vw {

bool WildcardMatch(const std::string& a, const std::string& b);
// True when some mask matches the file name; the masks are tested in list order.
bool IsMaskedOut(const std::string& fileName, const std::vector<std::string>& masks);

}  // namespace vw
