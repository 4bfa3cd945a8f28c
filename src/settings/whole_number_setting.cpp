/*
 * Parses the text once, on construction; Number() returns that stored result.
 */
#include "settings/whole_number_setting.h"

#include <utility>

#include "util/text.h"

namespace vw {

WholeNumberSetting::WholeNumberSetting(std::string text) : text_(std::move(text)) {
  number_ = ParseInt64(text_);
}

}  // namespace vw
