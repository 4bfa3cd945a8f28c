#pragma once
// SelectBackupDialog: lists a copy of the backup items and starts the one the user picks at
// once, whatever its type and schedule. Not modal; kept above the main window (its parent).

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace vw::app {

class BackupListView;

inline constexpr const char* kNothingSelected = "Nothing selected.";
inline constexpr const char* kAlreadyRunning =
    "Cannot start new backup while it's already running.";

class SelectBackupDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts a backup run: backup name, source, target (the main window's Backup).
  using StartBackup = std::function<void(const std::string& backupname, const std::string& source,
                                         const std::string& target)>;

  // With `store`, each SaveBackupTimes refreshes the rows while the dialog shows (the store's
  // hook is taken, and released by the destructor). The arguments must outlive the dialog.
  SelectBackupDialog(const Settings& settings, const RunState& state, StartBackup start,
                     SettingsStore* store, QWidget* parent = nullptr);
  ~SelectBackupDialog() override;

  // Where the rows are copied from (default: the settings' backup list) and what tells that a
  // run is active (default: the run state's `running`). A program that runs backups on a
  // worker thread passes a snapshot of the list and its wider "run active" test here.
  void SetRowsSource(std::function<std::vector<BackupItem>()> source);
  void SetRunActive(std::function<bool()> active);
  // What the "Restore…" button opens (the Restore window); unset, the button does nothing.
  void SetShowRestore(std::function<void()> show) { showRestore_ = std::move(show); }

  // Shows the dialog without blocking, centred on its owner and in front.
  void ShowDialog();
  // The rows become a copy of the backup list; the selection is lost.
  void UpdateContents();

  const std::vector<BackupItem>& rows() const { return rows_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowRows(std::vector<BackupItem> rows);
  void StartSelectedClicked();

  const Settings& settings_;
  const RunState& state_;
  StartBackup start_;
  std::function<std::vector<BackupItem>()> rowsSource_;
  std::function<bool()> runActive_;
  std::function<void()> showRestore_;
  SettingsStore* store_;
  BackupListView* view_;
  std::vector<BackupItem> rows_;
};

}  // namespace vw::app
