#include "settings/whole_number_setting.h"

#include <utility>

#include "util/text.h"

namespace vw {

WholeNumberSetting::WholeNumberSetting(std::string text) : text_(std::move(text)) {
  std::int64_t number = 0;
  if (TryParseInt64(text_, number)) number_ = number;
}

}  // namespace vw
