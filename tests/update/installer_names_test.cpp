// The installer and change-notes names the update client asks the server for by default.
#include <gtest/gtest.h>

#include "vaultwick/version.h"

namespace vw {
namespace {

TEST(InstallerNames, AreThoseOfThePlatform) {
#ifdef _WIN32
  EXPECT_STREQ(build::kUpdateInstaller, "VaultwickInstall.exe");
  EXPECT_STREQ(build::kUpdateNotes, "VaultwickInstall.txt");
#else
  EXPECT_STREQ(build::kUpdateInstaller, "vaultwick-setup.run");
  EXPECT_STREQ(build::kUpdateNotes, "vaultwick-changes.txt");
#endif
}

}  // namespace
}  // namespace vw
