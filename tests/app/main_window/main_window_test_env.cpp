/*
 * Registers a gtest global environment that, before the first test, makes a temporary folder,
 * points the XDG data, config and runtime variables at subfolders of it and builds the process's
 * one QApplication. After the last test it destroys the application before the folder. Folders
 * keeps the folder in a function-local static, so UserFolders is usable only between that SetUp
 * and TearDown.
 */
#include "main_window_test_env.h"

#include <QApplication>
#include <memory>

#include <gtest/gtest.h>

#include "common/file_tools.h"
#include "common/temp_dir.h"

namespace vw::app::testing {
namespace {

std::unique_ptr<vw::testing::TempDir>& Folders() {
  static std::unique_ptr<vw::testing::TempDir> folders;
  return folders;
}

class MainWindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The screenshots may be rendered on a real (virtual) display; the tests never are.
    if (!qEnvironmentVariableIsSet("VW_SCREENSHOT_DIR") ||
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    Folders() = std::make_unique<vw::testing::TempDir>();
    const std::string base = Folders()->path();
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Folders()->MakeDir("data")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Folders()->MakeDir("config")));
    const std::string runtime = Folders()->MakeDir("runtime");
    (void)vw::testing::SetModeOf(runtime, 0700);  // as a session's runtime folder is
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    // Built last, after every variable is set, so Qt starts with the chosen platform and the
    // private folders. argc_ and argv_ are members because QApplication needs them to outlive it.
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    Folders().reset();
  }

 private:
  int argc_ = 1;
  char name_[20] = "main_window_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new MainWindowEnvironment);

}  // namespace

const std::string& UserFolders() {
  return Folders()->path();
}

}  // namespace vw::app::testing
