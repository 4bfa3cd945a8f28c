// The Restore window: the tree of the mirror and of a kept version, restoring a selection to
// the source folder or into a chosen folder, and the question before existing files are
// replaced (Yes replaces them, No writes nothing).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/message_boxes.h"
#include "app/restore_progress_host.h"
#include "app/restore_selection.h"
#include "app/restore_window.h"
#include "app/version_tree.h"
#include "common/file_tools.h"
#include "common/mirror_name.h"
#include "common/temp_dir.h"
#include "engine/engine_context.h"
#include "engine/run_state.h"
#include "engine/versions/versions_place.h"
#include "logbook/log_book.h"
#include "settings/backup_items.h"
#include "settings/settings.h"

namespace vw::app {
namespace {

using vw::testing::ReadFile;
using vw::testing::TempDir;

constexpr const char* kOlder = "2024-05-01 120000";
constexpr const char* kNewer = "2024-05-02 093000";

// One item: home/docs/report.txt mirrored as "current", kept by two runs as "old" and
// "older"; the mirror also holds a folder whose name begins with "." (shown like any other)
// and what no restore may show (a link).
class RestoreWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxSeam::Enable();
    source_ = temp_.MakeDir("home");
    const std::string target = temp_.MakeDir("backup");
    const std::string mirror = "backup/" + vw::testing::MirrorNameOf(source_);
    const std::string versions = "backup/.vaultwick-versions/" + vw::testing::MirrorNameOf(source_);
    temp_.WriteFile(mirror + "/docs/report.txt", "current");
    temp_.WriteFile(mirror + "/notes.txt", "notes");
    temp_.WriteFile(mirror + "/.ssh/id", "key");
    // A link in the backup is never offered for restoring (or followed).
    ASSERT_TRUE(links_.Plant(temp_.MakeDir("elsewhere"), temp_ / (mirror + "/etc-link")));
    temp_.WriteFile(versions + "/" + kNewer + "/docs/report.txt", "old");
    temp_.WriteFile(versions + "/" + kOlder + "/docs/report.txt", "older");
    settings_.backupList.emplace_back(
        BackupItemFields{source_, target, kTypeDefinedInterval, kDefaultInterval}, "");
    window_ = std::make_unique<RestoreWindow>(settings_, log_);
    window_->SetSeams({[this](QWidget*, const QString&, const QString&) { return picked_; }});
    window_->ShowWindow();
  }
  void TearDown() override {
    window_.reset();
    BoxSeam::Disable();
  }

  template <typename T>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void ChooseVersion(const QString& text) {
    auto* versions = Find<QComboBox>("VersionCombo");
    versions->setCurrentIndex(versions->findText(text));
  }
  void Select(const std::string& path) {
    QTreeWidgetItem* item = window_->tree()->FindPath(path);
    ASSERT_NE(item, nullptr) << path;
    item->setSelected(true);
  }
  // Clicks Restore and waits for the end, the question and a replace included.
  void RestoreAndWait() {
    QSignalSpy ended(window_.get(), &RestoreWindow::restoreFinished);
    QTest::mouseClick(Find<QWidget>("RestoreButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 20000));
  }
  std::vector<QString> TopLevelNames() {
    std::vector<QString> names;
    for (int k = 0; k < window_->tree()->topLevelItemCount(); ++k)
      names.push_back(window_->tree()->topLevelItem(k)->text(0));
    return names;
  }

  TempDir temp_;
  vw::testing::LinkPlanter links_;
  std::string source_;
  Settings settings_;
  LogBook log_{settings_, temp_.path() + "/"};
  QString picked_;
  std::unique_ptr<RestoreWindow> window_;
};

TEST_F(RestoreWindowTest, TreeShowsTheMirrorAndEachKeptVersion) {
  auto* versions = Find<QComboBox>("VersionCombo");
  ASSERT_EQ(versions->count(), 3);
  EXPECT_EQ(versions->itemText(0), "Current backup");
  EXPECT_EQ(versions->itemText(1), kNewer);  // newest first
  EXPECT_EQ(versions->itemText(2), kOlder);
  EXPECT_EQ(Find<QComboBox>("ItemCombo")->count(), 1);

  // Folders first; no link.
  EXPECT_EQ(TopLevelNames(), (std::vector<QString>{".ssh", "docs", "notes.txt"}));
  ASSERT_NE(window_->tree()->FindPath("docs/report.txt"), nullptr);

  ChooseVersion(kOlder);
  EXPECT_EQ(TopLevelNames(), (std::vector<QString>{"docs"}));
  QTreeWidgetItem* kept = window_->tree()->FindPath("docs/report.txt");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->text(1).toStdString(), "5 Byte(s)");
}

struct RestoreCase {
  const char* name;
  const char* version;  // kCurrentBackup or a stamp
  const char* select;
  bool intoFolder;
  const char* expectFile;  // below the source folder, or below the chosen folder
  const char* expectText;
};

// Named in test listings by its row, not by its bytes.
void PrintTo(const RestoreCase& row, std::ostream* out) {
  *out << row.name;
}

class RestoreWindowCases : public RestoreWindowTest,
                           public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreWindowCases, RestoresTheSelection) {
  const RestoreCase& c = GetParam();
  const std::string chosen = temp_.MakeDir("chosen");
  ChooseVersion(c.version);
  Select(c.select);
  if (c.intoFolder) {
    picked_ = QString::fromStdString(chosen);
    QTest::mouseClick(Find<QWidget>("BrowseButton"), Qt::LeftButton);
    EXPECT_TRUE(Find<QRadioButton>("OtherFolderRadio")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("FolderEdit")->text(), picked_);
  }
  RestoreAndWait();
  const std::string file = (c.intoFolder ? chosen : source_) + "/" + c.expectFile;
  EXPECT_EQ(ReadFile(file), c.expectText);
  const std::vector<ShownBox> shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Information);
  EXPECT_EQ(shown[0].text.toStdString(), "Restore ready: 1 of 1 file restored.");
  if (c.intoFolder) {
    EXPECT_FALSE(std::filesystem::exists(source_ + "/docs"));
  } else {
    EXPECT_FALSE(std::filesystem::exists(chosen + "/docs"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, RestoreWindowCases,
    ::testing::Values(RestoreCase{"FileToOriginalPlace", kCurrentBackup, "docs/report.txt", false,
                                  "docs/report.txt", "current"},
                      RestoreCase{"KeptFileToOriginalPlace", kOlder, "docs/report.txt", false,
                                  "docs/report.txt", "older"},
                      RestoreCase{"FileIntoChosenFolder", kNewer, "docs/report.txt", true,
                                  "report.txt", "old"},
                      RestoreCase{"FolderIntoChosenFolder", kCurrentBackup, "docs", true,
                                  "docs/report.txt", "current"}),
    [](const ::testing::TestParamInfo<RestoreCase>& row) { return row.param.name; });

// Nothing selected, or a backup run going on: a box, and nothing written.
TEST_F(RestoreWindowTest, RefusesWithoutSelectionOrDuringARun) {
  QTest::mouseClick(Find<QWidget>("RestoreButton"), Qt::LeftButton);
  std::vector<ShownBox> shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Select the files or folders to restore.");

  window_->SetRunActive([] { return true; });
  Select("docs");
  QTest::mouseClick(Find<QWidget>("RestoreButton"), Qt::LeftButton);
  shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Warning);
  EXPECT_EQ(shown[0].text, "Cannot restore while a backup is running.");
  EXPECT_FALSE(window_->Busy());
  EXPECT_FALSE(std::filesystem::exists(source_ + "/docs"));
}

// An existing file is replaced only after Yes; on No nothing is written at all (the other
// selected file included, as both belong to one refused folder).
TEST_F(RestoreWindowTest, ExistingFilesAreReplacedOnlyOnYes) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    temp_.WriteFile("home/docs/report.txt", "mine");
    std::filesystem::remove(source_ + "/docs/extra.txt");
    temp_.WriteFile("backup/" + vw::testing::MirrorNameOf(source_) + "/docs/extra.txt", "extra");
    window_->UpdateItems();
    Select("docs");
    BoxSeam::PushAnswer(yes);
    RestoreAndWait();
    const std::vector<ShownBox> shown = BoxSeam::TakeShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(shown[0].text, "1 file already exists. Replace them?");
    EXPECT_EQ(ReadFile(source_ + "/docs/report.txt"), yes ? "current" : "mine");
    EXPECT_EQ(std::filesystem::exists(source_ + "/docs/extra.txt"), yes);
    EXPECT_EQ(shown[1].kind, yes ? BoxKind::Information : BoxKind::Warning);
    EXPECT_EQ(shown[1].text.toStdString(),
              yes ? "Restore ready: 2 of 2 files restored."
                  : "Restore ready: 0 of 2 files restored.\r1 file already there left as they "
                    "were.");
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(source_ + "/docs"))
      ++names;
    EXPECT_EQ(names, yes ? 2u : 1u);  // no temporary file left behind
  }
}

// Mnemonics: a label's puts the focus on its box, a choice's chooses it.
TEST_F(RestoreWindowTest, MnemonicsReachTheChoices) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  QTest::keyClick(window_.get(), Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Find<QComboBox>("VersionCombo"));
  QTest::keyClick(window_.get(), Qt::Key_I, Qt::AltModifier);
  // A radio button's mnemonic clicks it a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QRadioButton>("OtherFolderRadio")->isChecked(); }));
  QTest::keyClick(window_.get(), Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Find<QRadioButton>("OriginalPlaceRadio")->isChecked(); }));
}

// Enter alone at the question keeps the files that are there: its default is No.
TEST_F(RestoreWindowTest, EnterAtTheReplaceQuestionKeepsTheFiles) {
  temp_.WriteFile("home/docs/report.txt", "mine");
  window_->UpdateItems();
  Select("docs");
  BoxSeam::Disable();  // the real boxes, answered by Enter
  QStringList texts;
  bool questionDefaultsToNo = false;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    texts << box->text();
    if (box->button(QMessageBox::No))
      questionDefaultsToNo =
          static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
    QTest::keyClick(box, Qt::Key_Return);
  });
  answerer.start(20);
  RestoreAndWait();
  answerer.stop();
  ASSERT_GE(texts.size(), 1);
  EXPECT_EQ(texts[0], "1 file already exists. Replace them?");
  EXPECT_TRUE(questionDefaultsToNo);
  EXPECT_EQ(ReadFile(source_ + "/docs/report.txt"), "mine");
}

// The selection is planned as a whole before its first entry: the bar moves over it once
// (each entry in its share of the bytes), and a stop counts against all of it.
TEST_F(RestoreWindowTest, TheSelectionIsCountedAndShownAsAWhole) {
  QObject receiver;
  std::vector<int> positions;
  RestoreProgressHost host(&receiver, [&](int position) { positions.push_back(position); });
  RunState state;
  EngineContext context{settings_, log_, host, state};
  RestoreRequest request;
  request.place = VersionsPlaceOf(source_, temp_.path() + "/backup", false);
  request.destination = temp_.MakeDir("into");
  request.intoDestination = true;
  std::vector<std::pair<double, double>> shares;
  // "docs" holds 7 bytes, "notes.txt" 5; the stop comes as the second entry is due.
  const Result<SelectionOutcome> outcome =
      RestoreSelection(context, request, {"docs", "notes.txt"}, [&](double from, double to) {
        shares.emplace_back(from, to);
        host.SetShare(from, to);
        if (shares.size() == 2) state.abort = true;
      });
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome.value().selected, 2);
  EXPECT_EQ(outcome.value().restored, 1);
  EXPECT_TRUE(outcome.value().interrupted);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_DOUBLE_EQ(shares[0].first, 0.0);
  EXPECT_DOUBLE_EQ(shares[0].second, 7.0 / 12);
  EXPECT_DOUBLE_EQ(shares[1].second, 1.0);
  QCoreApplication::processEvents();
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), 58);  // the first entry done: 7 of 12 bytes
}

// A log file that cannot be written stops the restore: its error in a box and the status line,
// and no question about the existing file.
TEST_F(RestoreWindowTest, ALogFileThatCannotBeWrittenStopsTheRestore) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full";
#else
  // /dev/full opens but refuses every write.
  struct stat full {};
  if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full";
  settings_.saveLog = true;
  ASSERT_EQ(::symlink("/dev/full", log_.LogFilePath().c_str()), 0);
  temp_.WriteFile("home/docs/report.txt", "mine");
  Select("docs");
  RestoreAndWait();
  const std::string error =
      "Error writing to log file " + log_.LogFilePath() + ": " + std::strerror(ENOSPC);
  const std::vector<ShownBox> shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Error);
  EXPECT_EQ(shown[0].text.toStdString(), error);
  EXPECT_EQ(Find<QLabel>("StatusLabel")->text().toStdString(), error);
  EXPECT_EQ(ReadFile(source_ + "/docs/report.txt"), "mine");
#endif
}

}  // namespace
}  // namespace vw::app
