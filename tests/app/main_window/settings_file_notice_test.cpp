// What the desktop program says at start about a settings file it cannot use, or whose
// backup items it keeps but never runs; such a file is never replaced, not even at exit.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "common/failure_text.h"
#include "common/file_tools.h"
#include "common/temp_dir.h"

namespace vw::app {
namespace {

using vw::testing::FailureText;
using vw::testing::ReadFile;
using vw::testing::TempDir;

class SettingsFileNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override { BoxSeam::Enable(); }
  void TearDown() override {
    window_.reset();
    context_.reset();
    BoxSeam::Disable();
  }

  void Start() {
    context_ = std::make_unique<AppContext>(data_);
    window_ = std::make_unique<MainWindow>(*context_);
    context_->settings.disableUpdateCheck = true;
    window_->OnActivated();
  }
  void Exit() {
    window_.reset();
    context_.reset();
  }

  TempDir temp_;
  // The data folder as the program chooses it: ending with the native separator.
  std::string data_ = temp_.MakeDir("data") + vw::testing::kSeparator;
  std::string ini_ = data_ + "Vaultwick.ini";
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(SettingsFileNoticeTest, AnUnusableFileIsShownAtStartAndKept) {
  const std::string garbage("\x01\x02 not a settings file\n", 24);
  temp_.WriteFile("data/Vaultwick.ini", garbage);
  Start();
  const auto shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Error);
  EXPECT_EQ(shown[0].text.toStdString(),
            "Cannot use the settings file " + ini_ +
                ": no [settings] section.\rThe program runs with default settings and leaves "
                "the file as it is.");
  EXPECT_EQ(FailureText(context_->store.SaveSettings(context_->settings)),
            "Unable to write to " + ini_);
  Exit();  // the window's geometry is not written either
  EXPECT_EQ(ReadFile(ini_), garbage);
}

TEST_F(SettingsFileNoticeTest, OverlongItemsAreShownAtStart) {
  const std::string row = std::string(2100, 's') + "||/t||Manual||0:0:0||||";
  temp_.WriteFile("data/Vaultwick.ini", "[settings]\nsource_count=1\nsource0=" + row + "\n");
  Start();
  const auto shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Warning);
  EXPECT_EQ(shown[0].text.toStdString(),
            "The backup item source0 in " + ini_ +
                " is longer than 2047 characters; it is kept as it stands and not run.");
  Exit();
  EXPECT_NE(ReadFile(ini_).find("\nsource0=" + row + "\n"), std::string::npos);
}

}  // namespace
}  // namespace vw::app
