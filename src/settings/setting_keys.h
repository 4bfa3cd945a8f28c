#pragma once
// The options of the settings file, in the order they are loaded and saved: each key with the
// live setting it holds and what it gives when the file lacks it. Loading and saving both walk
// this one table, so neither can miss a key the other has.

#include <span>
#include <string>
#include <variant>

#include "settings/settings.h"

namespace vw {

// A whole number stored as an Integer (decimal, 32 bits) and shown as text in its number field.
struct StoredAsInteger {
  WholeNumberSetting Settings::*member;
};

// A count stored as an Integer. A value in the file that is no whole number from 0 to `max`
// reads as `unreadable`, which the settings file check reports with `unreadableMeans`.
struct CountStoredAsInteger {
  int Settings::*member;
  int max;
  int unreadable;
  const char* unreadableMeans;
};

// Booleans are stored as "1" or "0", texts and whole-number texts verbatim.
using SettingMember =
    std::variant<bool Settings::*, std::string Settings::*, WholeNumberSetting Settings::*,
                 StoredAsInteger, CountStoredAsInteger>;

// What a key that is missing or does not read gives.
enum class MissingKey {
  KeepsCurrent,  // the setting as it is (at start-up: its designed default)
  GivesOff,      // off, whatever the setting was
};

struct SettingKey {
  const char* key;
  SettingMember member;
  MissingKey missing = MissingKey::KeepsCurrent;
};

std::span<const SettingKey> SettingKeys();

}  // namespace vw
