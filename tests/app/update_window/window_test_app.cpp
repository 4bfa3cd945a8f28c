// One QApplication for the whole test binary, on the offscreen platform unless one was chosen,
// with the desktop's per-user folders (XDG_*) in a private temporary folder of its own.
#include <QApplication>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/file_tools.h"
#include "common/temp_dir.h"

namespace {

class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = std::make_unique<vw::testing::TempDir>();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
      const std::string folder = home_->MakeDir(name);
      (void)vw::testing::SetModeOf(folder, 0700);
      qputenv(name, QByteArray::fromStdString(folder));
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    home_.reset();
  }

 private:
  int argc_ = 1;
  char name_[32] = "update_window_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<vw::testing::TempDir> home_;
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
