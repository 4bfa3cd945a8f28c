#pragma once
// SettingsWindow: the settings window. Its controls edit the live settings in place; "Apply
// Settings" writes them, "Cancel" (also the close box and Escape) writes nothing and puts the
// settings back as they were when the window opened. It also edits the backup list, the
// mask list and the excluded folders, shows and clears the log file and sets the autostart
// entry, which acts at once. Shown modally; while it shows, the scheduler starts nothing
// (IsShowing).

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/system_settings.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QLayout;
class QSpinBox;
class QTabWidget;

namespace vw::controls {
class StyledCheckBox;
class StyledEdit;
class GradientButton;
class ColumnListBox;
class LogMemo;
}  // namespace vw::controls

namespace vw::app {

class BackupListView;

// The start-up check box names the system's own moment: Windows start-up, or log-on elsewhere.
#ifdef _WIN32
inline constexpr const char* kStartAtLogOnCaption =
    "Start backup tool on Windows start-up (minimized)";
#else
inline constexpr const char* kStartAtLogOnCaption = "Start backup tool at log-on (minimized)";
#endif
inline constexpr const char* kDontCreateDirWarning =
    "Important note:\rWhen using multiple sources, not using\rwhole source folder as first folder "
    "name might cause\rfolders with same name overwritten.";

class SettingsWindow : public QDialog {
  Q_OBJECT

 public:
  // What the window asks of the desktop; tests replace them.
  struct Seams {
    // The folder picker: the chosen folder, or "" when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& startFolder)>
        browseForFolder;
    // Opens a folder in the file manager; false when that failed.
    std::function<bool(const QString& folder)> openFolder;
    // The program file the autostart entry starts.
    std::function<std::string()> programFile;
  };

  // Restores the window's geometry (pulled back onto the screen) and, with `load`, loads the
  // settings (LoadSettings). `settings` and `store` must outlive the window.
  SettingsWindow(Settings& settings, SettingsStore& store, QWidget* parent = nullptr,
                 bool load = true, SystemSettingHooks system = {});
  // Writes the window's geometry (sleft, stop, swidth, sheight, hc1s0 .. hc1s4).
  ~SettingsWindow() override;

  void SetSeams(Seams seams);

  // The settings file into the live settings, then the settings the system carries
  // (ApplySystemSettings); the controls show them.
  void LoadSettings();
  // The controls show the live settings (the lists too, e.g. after a run stamped an item).
  void ShowLiveSettings();

  bool IsShowing() const { return isVisible(); }
  int ShowModal() { return exec(); }

  // The log view: the log file's text, or the "Failed to open" line.
  void LoadLogView();
  std::string LogFilePath() const;

 signals:
  // Add, Modify, Remove or a move changed the live backup list.
  void backupListEdited();

 public slots:
  // Cancel, the close box and Escape: the settings as the window found them, nothing written.
  void reject() override;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildGeneralTab();
  QLayout* BuildVersionsRow(QWidget* page);  // "Keep deleted and replaced files for N days"
  QWidget* BuildFilteringTab();
  QWidget* BuildAfterBackupTab();
  QWidget* BuildLoggingTab();
  QWidget* BuildMiscTab();
  QWidget* BuildButtonRow();
  controls::StyledCheckBox* AddCheck(QWidget* page, const char* name, const char* caption,
                                     bool Settings::*member);
  // The field edits the setting in place, and shows it whenever the live settings are shown.
  QLineEdit* BindText(QLineEdit* field, std::string Settings::*member);
  QLineEdit* BindText(QLineEdit* field, WholeNumberSetting Settings::*member);
  void RestoreGeometry();
  void ShowLists(int selectedItem, int selectedMask);
  void ShowEditedList(int selected);
  BackupItemFields EditedFields() const;  // the item as the fields and its check box hold it

  // Handlers.
  void BackupItemSelected(int row);  // the item's columns into the fields
  void AddItemClicked();
  void ModifyItemClicked();
  void RemoveItemClicked();
  void MoveItemUpClicked();
  void MoveItemDownClicked();
  void AddMaskClicked();
  void RemoveMaskClicked();
  void MaskSelected();  // the mask into its field
  void AddExcludedFolderClicked();
  void RemoveExcludedFolderClicked();
  // The mask and excluded-folder editors: a field's text onto its list (refused when it
  // holds a line break, which the settings file cannot store), or the selected row off it.
  void AddToTextList(QLineEdit* field, std::vector<std::string>& list, const char* unstorable);
  void RemoveFromTextList(QLineEdit* field, controls::ColumnListBox* view,
                          std::vector<std::string>& list);
  void Browse(QLineEdit* field, const QString& title);
  void DontCreateDirClicked(bool checked);
  void StartAtLogOnClicked(bool checked);  // writes or removes the autostart entry at once
  void ApplyClicked();                     // "Apply Settings"
  void DataFolderClicked();
  void ClearLogFileClicked();  // deletes the log file for good
  void ClearLogMenuClicked();  // the log view's "Clear Log": the log file to the trash

  Settings& settings_;
  SettingsStore& store_;
  SystemSettingHooks system_;
  Seams seams_;

  QTabWidget* pages_ = nullptr;
  QLineEdit* sourceField_ = nullptr;
  QLineEdit* targetField_ = nullptr;
  QComboBox* typeBox_ = nullptr;
  QLineEdit* intervalField_ = nullptr;
  controls::StyledCheckBox* targetArrivalCheck_ = nullptr;  // "Start when the target folder..."
  BackupListView* itemList_ = nullptr;
  QLineEdit* maskField_ = nullptr;
  controls::ColumnListBox* maskList_ = nullptr;
  QLineEdit* folderField_ = nullptr;  // an excluded folder's mask
  controls::ColumnListBox* folderList_ = nullptr;
  controls::LogMemo* logView_ = nullptr;
  QMenu* logMenu_ = nullptr;
  controls::StyledCheckBox* startupCheck_ = nullptr;
  QSpinBox* versionDays_ = nullptr;
  std::vector<std::pair<controls::StyledCheckBox*, bool Settings::*>> checks_;
  struct TextBinding {
    QLineEdit* field;
    std::function<std::string(const Settings&)> text;
  };
  std::vector<TextBinding> texts_;
  bool syncing_ = false;  // the lists being set from the live settings
  Settings opened_;       // the live settings when the window was last shown
};

}  // namespace vw::app
