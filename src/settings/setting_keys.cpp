#include "settings/setting_keys.h"

namespace vw {
namespace {

using S = Settings;

const SettingKey kSettingKeys[] = {
    {"promptbefore", &S::promptbefore, MissingKey::GivesOff},
    {"promptspace", &S::promptspace, MissingKey::GivesOff},
    {"spacelimit", &S::spacelimit},
    {"synchronize", &S::synchronize},
    {"showactions", &S::showactions},
    {"savelog", &S::savelog},
    {"logfile_size_limit", &S::logfile_size_limit},
    {"logfile_size_limkb", StoredAsInteger{&S::logfile_size_limkb}},
    {"ignoreclosebackup", &S::ignoreclosebackup},
    {"dontcreatedir", &S::dontcreatedir},
    {"skipexceptions", &S::skipexceptions},
    {"showchanged", &S::showchanged},
    {"disableupdatecheck", &S::disableupdatecheck},
    {"prioritydrop", &S::prioritydrop},
    {"autoarchivefolder", &S::autoarchivefolder},
    {"adddtmtoarchive", &S::adddtmtoarchive},
    {"dateformatting", &S::dateformatting},
    {"autoarchive", &S::autoarchive},
    {"addtimestamp", &S::addtimestamp},
    {"removeold", &S::removeold},
    {"remove_older_than", &S::remove_older_than},
    // Files from before these keys read as off.
    {"keepversionsdays",
     CountStoredAsInteger{&S::keepversionsdays, kKeepVersionsMaxDays, kKeepVersionsUnreadable,
                          "every deleted or replaced file is kept and no kept version is "
                          "removed until the days are set."}},
    {"ignorehourshift", &S::ignorehourshift},
};

}  // namespace

std::span<const SettingKey> SettingKeys() {
  return kSettingKeys;
}

}  // namespace vw
