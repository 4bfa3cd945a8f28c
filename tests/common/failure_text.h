#pragma once
// Results as the tests compare them: the failure's text, or "" for a success, so a table can
// hold the expected outcome of each case as one text and a failed assertion shows the reason.

#include <string>

#include "util/result.h"

namespace vw::testing {

template <typename T>
std::string FailureText(const Result<T>& result) {
  return result.ok() ? "" : result.error();
}

// A success whose answer is yes.
inline bool OkAndTrue(const Result<bool>& result) {
  return result.ok() && result.value();
}

}  // namespace vw::testing
