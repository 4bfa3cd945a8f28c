#pragma once
// Command lines for CreateProcessW, which takes one text that the started program splits
// again (the C runtime's rules): each argument quoted so it comes back as it was given.

#include <string>

namespace vw {

// One argument in double quotes, with the backslashes before a quote (and before the closing
// one) doubled and the quote escaped.
std::wstring QuotedArgument(const std::wstring& argument);

}  // namespace vw
