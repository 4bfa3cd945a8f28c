/*
 * Lists every key of the settings file with the Settings member it loads into and saves from, and
 * what a missing key gives; SettingKeys hands out this one table, so loading and saving walk the
 * same keys in the same order.
 */
#include "settings/setting_keys.h"

namespace vw {
namespace {

using S = Settings;

// Entries default to MissingKey::KeepsCurrent; only the two prompt keys give off when absent.
// logfile_size_limkb is stored as an integer and keepversionsdays as a count bounded by
// kKeepVersionsMaxDays.
const SettingKey kSettingKeys[] = {
    {"promptbefore", &S::promptBefore, MissingKey::GivesOff},
    {"promptspace", &S::promptSpace, MissingKey::GivesOff},
    {"spacelimit", &S::spaceLimit},
    {"synchronize", &S::synchronize},
    {"showactions", &S::showActions},
    {"savelog", &S::saveLog},
    {"logfile_size_limit", &S::limitLogFileSize},
    {"logfile_size_limkb", StoredAsInteger{&S::logFileSizeLimitKb}},
    {"ignoreclosebackup", &S::ignoreCloseBackup},
    {"dontcreatedir", &S::dontCreateDir},
    {"skipexceptions", &S::skipExceptions},
    {"showchanged", &S::showChanged},
    {"disableupdatecheck", &S::disableUpdateCheck},
    {"prioritydrop", &S::priorityDrop},
    {"autoarchivefolder", &S::autoArchiveFolder},
    {"adddtmtoarchive", &S::addDateTimeToArchive},
    {"dateformatting", &S::dateFormatting},
    {"autoarchive", &S::autoArchive},
    {"addtimestamp", &S::addTimestamp},
    {"removeold", &S::removeOld},
    {"remove_older_than", &S::removeOlderThan},
    // Files from before these keys read as off.
    {"keepversionsdays",
     CountStoredAsInteger{&S::keepVersionsDays, kKeepVersionsMaxDays, kKeepVersionsUnreadable,
                          "every deleted or replaced file is kept and no kept version is "
                          "removed until the days are set."}},
    {"ignorehourshift", &S::ignoreHourShift},
};

}  // namespace

// A view over the static table, valid for the program's whole run.
std::span<const SettingKey> SettingKeys() {
  return kSettingKeys;
}

}  // namespace vw
