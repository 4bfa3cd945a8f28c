#pragma once
// Real locales for tests that run under a user's locale. The system's own is used when it is
// installed; otherwise the locale is compiled from the system's locale sources (the Debian
// package "locales") into a private folder, which the test then passes on as LOCPATH.

#include <string>

namespace vw::testing {

struct TestLocale {
  std::string name;     // e.g. "de_DE.UTF-8"
  std::string locpath;  // "" for an installed locale, else the folder to put in LOCPATH
};

// Makes `name` (language_TERRITORY.UTF-8) usable, compiling it below `folder` when needed.
// False, with the reason in `why`, where the locale truly cannot be had.
bool MakeTestLocale(const std::string& name, const std::string& folder, TestLocale& locale,
                    std::string& why);

}  // namespace vw::testing
