// One QApplication for a window test binary, on the offscreen platform, with the XDG folders
// (autostart entries, the Trash, the runtime folder) in a private temporary folder that is
// removed after the last test.
#include <QApplication>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/file_tools.h"
#include "common/temp_dir.h"

namespace {

class WindowTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::make_unique<vw::testing::TempDir>();
    for (const char* name : {"config", "data", "cache", "runtime"}) root_->MakeDir(name);
    (void)vw::testing::SetModeOf(*root_ / "runtime", 0700);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*root_ / "config"));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(*root_ / "data"));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(*root_ / "cache"));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(*root_ / "runtime"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    root_.reset();
  }

 private:
  int argc_ = 1;
  char name_[16] = "window_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<vw::testing::TempDir> root_;
};

[[maybe_unused]] ::testing::Environment* const kWindowTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

}  // namespace
