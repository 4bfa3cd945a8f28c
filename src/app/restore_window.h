#pragma once
// RestoreWindow, the "Restore…" window: pick a backup item, browse its mirror or a version a run
// kept as a tree, select files and folders, and restore them to where they came from or into
// another folder. The restore runs on a worker thread with a progress bar and ends with a
// summary box; existing files are replaced only when the user says Yes. Not modal.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/restore_progress_host.h"
#include "app/restore_selection.h"
#include "app/run_worker.h"
#include "engine/run_state.h"
#include "engine/versions/versions_place.h"
#include "logbook/log_book.h"
#include "settings/settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vw::controls {
class GradientButton;
class StyledProgressBar;
}  // namespace vw::controls

namespace vw::app {

class VersionTree;

inline constexpr const char* kCurrentBackup = "Current backup";
inline constexpr const char* kRestoreNothingSelected = "Select the files or folders to restore.";
inline constexpr const char* kRestoreWhileRunning = "Cannot restore while a backup is running.";
inline constexpr const char* kChooseRestoreFolder = "Choose the folder to restore into.";

// "N files already exist. Replace them?" ("1 file already exists. …" for one).
std::string ReplaceQuestion(int existing);

class RestoreWindow : public QDialog {
  Q_OBJECT

 public:
  struct Seams {
    // The folder picker: the chosen folder, or "" when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)>
        browseForFolder;
  };

  // `settings` and `log` must outlive the window; the log book gets the restore's lines.
  RestoreWindow(const Settings& settings, LogBook& log, QWidget* parent = nullptr);
  // Stops a restore still going and waits for it.
  ~RestoreWindow() override;

  void SetSeams(Seams seams);
  // Where the items are copied from (default: the settings' backup list) and what tells that
  // a backup run is active (default: never), as for the select-backup dialog.
  void SetRowsSource(std::function<std::vector<BackupItem>()> source);
  void SetRunActive(std::function<bool()> active);

  // Shows the window without blocking, with the items read again, in front.
  void ShowWindow();
  // The items read again; the chosen one stays chosen while it is still there.
  void UpdateItems();

  bool Busy() const { return worker_.Busy(); }
  VersionTree* tree() const { return tree_; }

 signals:
  // A restore has ended and its summary was shown (or the question answered No).
  void restoreFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ItemChosen(int index);
  void VersionChosen(int index);
  void BrowseClicked();
  void RestoreClicked();
  void StopClicked();
  void StartRestore(const std::vector<std::string>& paths, bool replace);
  void RestoreEnded();
  void ShowSummary();
  void ShowFailure(const std::string& error);
  void SetWorking(bool working);
  std::string Stamp() const;

  const Settings& settings_;
  LogBook& log_;
  Seams seams_;
  std::function<std::vector<BackupItem>()> rowsSource_;
  std::function<bool()> runActive_;
  std::vector<BackupItem> rows_;
  std::string source_;  // the chosen item's source folder
  VersionsPlace place_;
  bool placeKnown_ = false;

  QComboBox* items_;
  QComboBox* versions_;
  VersionTree* tree_;
  QRadioButton* toOriginal_;
  QRadioButton* toFolder_;
  QLineEdit* folder_;
  controls::GradientButton* browse_;
  controls::GradientButton* restore_;
  controls::GradientButton* stop_;
  controls::GradientButton* close_;
  controls::StyledProgressBar* bar_;
  QLabel* status_;

  // The restore on the worker: what it reads and where it reports.
  Settings jobSettings_;
  RunState jobState_;
  RestoreProgressHost host_;
  RestoreRequest request_;
  std::vector<std::string> paths_;
  bool replacing_ = false;
  Result<SelectionOutcome> outcome_ = SelectionOutcome{};  // the worker's, read after it ended
  SelectionOutcome total_;                                 // both rounds together
  RunWorker worker_;                                       // last: destroyed (and waited for) first
};

}  // namespace vw::app
