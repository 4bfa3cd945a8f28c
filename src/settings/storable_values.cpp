/*
 * Checks that no value written to the settings file holds a carriage return or line feed, and
 * fails with the box text of the first that does, in this order: archive folder, free space limit,
 * archive age, masks, excluded folders, then backup rows.
 */
#include "settings/storable_values.h"

#include <algorithm>

namespace vw {

bool HoldsLineBreak(std::string_view value) {
  return value.find_first_of("\r\n") != std::string_view::npos;
}

Status CheckSettingsStorable(const Settings& settings) {
  // The table refers to the settings' own strings; Text() returns a reference, so nothing is
  // copied for the check.
  const struct {
    const std::string& value;
    const char* refusal;
  } fields[] = {
      {settings.autoArchiveFolder, "The archive folder cannot contain a line break."},
      {settings.spaceLimit.Text(), "The free space limit cannot contain a line break."},
      {settings.removeOlderThan.Text(), "The archive age cannot contain a line break."},
  };
  for (const auto& field : fields)
    if (HoldsLineBreak(field.value)) return Error(field.refusal);
  if (std::any_of(settings.maskList.begin(), settings.maskList.end(), HoldsLineBreak))
    return Error(kMaskUnstorable);
  if (std::any_of(settings.excludedFolders.begin(), settings.excludedFolders.end(), HoldsLineBreak))
    return Error(kExcludedFolderUnstorable);
  // The backup rows come last, checked just as CheckBackupListStorable checks them alone.
  return CheckBackupListStorable(settings);
}

Status CheckBackupListStorable(const Settings& settings) {
  // The row text is what the file stores, whatever column holds the break.
  if (std::any_of(settings.backupList.begin(), settings.backupList.end(),
                  [](const BackupItem& item) { return HoldsLineBreak(FormatBackupRow(item)); }))
    return Error("A backup item cannot contain a line break.");
  return {};
}

}  // namespace vw
