#pragma once
// ChangesDialog: the differences a review found before a backup, with "Continue" and "Cancel
// Backup". Only "Continue" lets the backup go on; the close box counts as "Cancel Backup".
// Its position and size live in section "changes" of the settings file.

#include <QDialog>
#include <string>
#include <vector>

#include "host/host.h"
#include "settings/settings_store.h"

namespace vw::controls {
class LogMemo;
}  // namespace vw::controls

namespace vw::app {

class ChangesDialog : public QDialog {
  Q_OBJECT

 public:
  // Restores the geometry of section "changes" (not checked against the screen).
  explicit ChangesDialog(SettingsStore& store, QWidget* parent = nullptr);
  // Writes top, left, height and width of section "changes".
  ~ChangesDialog() override;

  // Shows `lines` modally and returns the user's answer. Call on the window's thread.
  ChangesAnswer ShowChanges(const std::vector<std::string>& lines);
  bool continueBackup() const { return continue_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  SettingsStore& store_;
  controls::LogMemo* memo_;
  bool continue_ = false;
};

}  // namespace vw::app
