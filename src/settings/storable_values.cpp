#include "settings/storable_values.h"

#include <algorithm>

namespace vw {

bool HoldsLineBreak(std::string_view value) {
  return value.find_first_of("\r\n") != std::string_view::npos;
}

std::string UnstorableSetting(const Settings& settings) {
  const struct {
    const std::string& value;
    const char* refusal;
  } fields[] = {
      {settings.autoarchivefolder, "The archive folder cannot contain a line break."},
      {settings.spacelimit, "The free space limit cannot contain a line break."},
      {settings.remove_older_than, "The archive age cannot contain a line break."},
  };
  for (const auto& field : fields)
    if (HoldsLineBreak(field.value)) return field.refusal;
  if (std::any_of(settings.maskList.begin(), settings.maskList.end(), HoldsLineBreak))
    return kMaskUnstorable;
  return UnstorableBackupList(settings);
}

std::string UnstorableBackupList(const Settings& settings) {
  if (std::any_of(settings.backupList.begin(), settings.backupList.end(), HoldsLineBreak))
    return "A backup item cannot contain a line break.";
  return "";
}

}  // namespace vw
