#include "main_window_test_env.h"

#include <sys/stat.h>
#include <QApplication>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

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
    setenv("QT_QPA_PLATFORM", "offscreen", std::getenv("VW_SCREENSHOT_DIR") ? 0 : 1);
    Folders() = std::make_unique<vw::testing::TempDir>();
    const std::string base = Folders()->path();
    setenv("XDG_DATA_HOME", Folders()->MakeDir("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Folders()->MakeDir("config").c_str(), 1);
    const std::string runtime = Folders()->MakeDir("runtime");
    chmod(runtime.c_str(), 0700);  // as a session's runtime folder is
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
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
