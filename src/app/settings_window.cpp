/*
 * Builds and runs the modal settings dialog: five tab pages whose check boxes and bound text
 * fields write straight into the shared Settings as the user edits, plus an editor for backup
 * items, lists of file masks and excluded folders, a log viewer and a button row. Each builder
 * records its binding in checks_ or texts_, and ShowLiveSettings walks those records to show
 * Settings in the controls, so the pages must be built before anything is loaded or shown.
 * showEvent keeps a copy of the settings in opened_, and reject puts that copy back, while Apply
 * asks the store to save and closes only on success. Choosing a folder, opening a folder and
 * finding the program's own file go through replaceable seams.
 */
#include "app/settings_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/message_boxes.h"
#include "app/settings_backup_list_view.h"
#include "app/settings_widgets.h"
#include "controls/column_list_box.h"
#include "controls/control_style.h"
#include "controls/gradient_button.h"
#include "controls/gradient_panel.h"
#include "controls/log_memo.h"
#include "controls/styled_check_box.h"
#include "controls/styled_edit.h"
#include "desktop/autostart.h"
#include "logbook/log_book.h"
#include "settings/backup_items.h"
#include "settings/storable_values.h"
#include "util/datetime.h"
#include "util/paths.h"

namespace vw::app {
using controls::ClLime;
using controls::ColumnListBox;
using controls::ConfirmColor;
using controls::GradientButton;
using controls::LogMemo;
using controls::mNumEdit;
using controls::RemoveColor;
using controls::StyledCheckBox;
using controls::StyledEdit;

namespace {

// The designed height of 362 is below the minimum of 400, so the constructor opens the window at
// 687 by 400.
constexpr int kDesignedWidth = 687;
constexpr int kDesignedHeight = 362;
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 400;

// QString's fromStdString and toStdString both use UTF-8, so text passes between Settings and the
// widgets in that encoding.
QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}
std::string ToStdString(const QString& text) {
  return text.toStdString();
}

QLabel* MakeLabel(QWidget* parent, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  return label;
}

// A label whose mnemonic (Alt and its underlined letter) puts the focus on `buddy`.
QLabel* Buddy(QLabel* label, QWidget* buddy) {
  label->setBuddy(buddy);
  return label;
}

QLineEdit* MakeField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromUtf8(name));
  return field;
}

StyledEdit* MakeNumberField(QWidget* parent, const char* name) {
  auto* field = new StyledEdit(parent);
  field->setObjectName(QString::fromUtf8(name));
  field->setMode(mNumEdit);
  field->setColorIn(ClLime());
  field->setFixedWidth(70);
  return field;
}

// A row of widgets, left-aligned.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  for (QWidget* widget : widgets) row->addWidget(widget);
  // The trailing stretch takes the spare width, so the widgets keep their own sizes at the left.
  row->addStretch(1);
  return row;
}

// The page is created without a parent; addTab then reparents it to the tab widget, which owns it
// from then on.
QWidget* MakePage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromUtf8(name));
  UseWhiteBackground(page);
  return page;
}

// Page content above the foot strip.
QVBoxLayout* PageLayout(QWidget* page) {
  // The outer layout has no margins so the foot strip spans the full width along the bottom edge;
  // the inner layout carries the content's padding and gets all the spare height through its
  // stretch of 1.
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* content = new QVBoxLayout;
  content->setContentsMargins(8, 8, 8, 6);
  content->setSpacing(4);
  outer->addLayout(content, 1);
  outer->addWidget(MakeFootStrip(page));
  return content;
}

QString DefaultBrowse(QWidget* parent, const QString& title, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

bool DefaultOpenFolder(const QString& folder) {
  return OpenFolderOnDesktop(folder);
}

std::string DefaultProgramFile() {
  return ToStdString(QCoreApplication::applicationFilePath());
}

}  // namespace

SettingsWindow::SettingsWindow(Settings& settings, SettingsStore& store, QWidget* parent, bool load,
                               SystemSettingHooks system)
    : QDialog(parent), settings_(settings), store_(store), system_(std::move(system)) {
  // The defaults are installed first; SetSeams later replaces only those it is given.
  seams_ = {DefaultBrowse, DefaultOpenFolder, DefaultProgramFile};
  setObjectName("Tf_settings");
  setWindowTitle("Settings");
  setModal(true);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kDesignedWidth, std::max(kDesignedHeight, kMinimumHeight));
  UseWhiteBackground(this);

  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  pages_->addTab(BuildGeneralTab(), "General Settings");
  pages_->addTab(BuildFilteringTab(), "File Filtering");
  pages_->addTab(BuildAfterBackupTab(), "After Backup");
  pages_->addTab(BuildLoggingTab(), "Logging");
  pages_->addTab(BuildMiscTab(), "Miscellaneous Settings");
  pages_->setCurrentIndex(0);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(pages_, 1);
  layout->addWidget(BuildButtonRow());

  // Geometry is restored only after the tabs exist because it sets the item list's column widths;
  // `load` chooses between reading the store and only showing the Settings already in memory.
  RestoreGeometry();
  if (load)
    LoadSettings();
  else
    ShowLiveSettings();
}

// itemList_ can still be used here: child widgets are deleted by the QWidget destructor, which
// runs after this body.
SettingsWindow::~SettingsWindow() {
  // Written as the window goes; a refused write loses only its place and column widths, not
  // worth a box while the program ends.
  (void)store_.WriteSettingsWindowGeometry(
      {{x(), y(), width(), height()}, itemList_->SectionWidths()});
}

// An empty function in `seams` leaves the current one in place, so a caller can replace a single
// seam.
void SettingsWindow::SetSeams(Seams seams) {
  if (seams.browseForFolder) seams_.browseForFolder = std::move(seams.browseForFolder);
  if (seams.openFolder) seams_.openFolder = std::move(seams.openFolder);
  if (seams.programFile) seams_.programFile = std::move(seams.programFile);
}

// The source, target, type, interval and arrival fields form an editor for one item and are
// applied only by Add or Modify; on this page only the check boxes and the versions spin box write
// into Settings directly.
QWidget* SettingsWindow::BuildGeneralTab() {
  QWidget* page = MakePage("TabSheet1");
  QVBoxLayout* content = PageLayout(page);

  sourceField_ = MakeField(page, "Edit_SourceFolder");
  targetField_ = MakeField(page, "Edit_TargetFolder");
  auto* browseSource = MakeButton(page, "Lumo_grbutton19", "Browse");
  auto* browseTarget = MakeButton(page, "Lumo_grbutton5", "Browse");
  typeBox_ = new QComboBox(page);
  typeBox_->setObjectName("ComboBox2");
  typeBox_->setEditable(true);
  // The first entry of kBackupTypes is the default, and RemoveItemClicked returns the box to it
  // through index 0.
  for (const char* type : kBackupTypes) typeBox_->addItem(QString::fromUtf8(type));
  typeBox_->setCurrentIndex(0);
  typeBox_->setMinimumWidth(140);
  // Enter in the box keeps what was typed as the item's type without adding it to the list.
  typeBox_->setInsertPolicy(QComboBox::NoInsert);
  intervalField_ = MakeField(page, "Edit11");
  intervalField_->setText(kDefaultInterval);
  intervalField_->setFixedWidth(90);
  // Part of the item being edited, like the fields above: not a live setting of its own.
  targetArrivalCheck_ = new StyledCheckBox(page);
  targetArrivalCheck_->setObjectName("CheckboxTargetArrives");
  targetArrivalCheck_->setCaption("Start when the target folder becomes available");

  auto* fields = new QGridLayout;
  // Mnemonics on this page: Alt+S, T, Y (the fields), A, M, R, U, W (the list's buttons);
  // Alt+P, L, D, N on the button row below every page.
  fields->addWidget(Buddy(MakeLabel(page, "&Source Folder"), sourceField_), 0, 0);
  fields->addWidget(sourceField_, 0, 1);
  fields->addWidget(browseSource, 0, 2);
  fields->addWidget(Buddy(MakeLabel(page, "&Target Folder"), targetField_), 1, 0);
  fields->addWidget(targetField_, 1, 1);
  fields->addWidget(browseTarget, 1, 2);
  fields->addWidget(Buddy(MakeLabel(page, "T&ype:"), typeBox_), 2, 0);
  // The type box, the interval field and its format hint share the grid's middle column as one
  // left-aligned row.
  fields->addLayout(Row({typeBox_, intervalField_, MakeLabel(page, "[hhhh:mm:ss]")}), 2, 1);
  fields->addWidget(targetArrivalCheck_, 3, 1);
  content->addLayout(fields);

  content->addWidget(MakeLabel(page, "Backup Item(s):"));
  itemList_ = new BackupListView(page);
  auto* buttons = new QVBoxLayout;
  auto* add = MakeButton(page, "Lumo_grbutton20", "&Add", ConfirmColor());
  auto* modify = MakeButton(page, "Lumo_grbutton21", "&Modify");
  auto* remove = MakeButton(page, "Lumo_grbutton22", "&Remove", RemoveColor());
  auto* up = MakeButton(page, "Lumo_grbutton1", "Move &Up");
  auto* down = MakeButton(page, "Lumo_grbutton2", "Move Do&wn");
  for (QWidget* button : {add, modify, remove, up, down}) buttons->addWidget(button);
  buttons->addStretch(1);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(itemList_, 1);
  listRow->addLayout(buttons);
  content->addLayout(listRow, 1);

  StyledCheckBox* synchronize = AddCheck(
      page, "checkbox3", "Synchronize backup with master (allow deleting files from backup)",
      &Settings::synchronize);
  content->addWidget(synchronize);
  StyledCheckBox* dontCreateDir = AddCheck(
      page, "Checkbox10", "Don't create directory from source folder name into the backup folder",
      &Settings::dontCreateDir);
  content->addWidget(dontCreateDir);
  StyledCheckBox* hourShift =
      AddCheck(page, "CheckboxHourShift", "Treat time differences of exactly one hour as unchanged",
               &Settings::ignoreHourShift);
  QLabel* hourShiftNote =
      MakeLabel(page, "(only on FAT and exFAT drives, which store local times)");
  hourShiftNote->setObjectName("LabelHourShiftNote");
  content->addLayout(Row({hourShift, hourShiftNote}));
  // BuildVersionsRow creates versionDays_, so it has to run before the SetTabOrder call below
  // names it.
  content->addLayout(BuildVersionsRow(page));
  // At the window's smallest size the list gives up height, not the check boxes' captions.
  for (StyledCheckBox* check : {targetArrivalCheck_, synchronize, dontCreateDir, hourShift})
    check->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  // Tab follows the layout: each Browse button right after its field.
  SetTabOrder({sourceField_, browseSource, targetField_, browseTarget, typeBox_, intervalField_,
               targetArrivalCheck_, itemList_->list(), add, modify, remove, up, down, synchronize,
               dontCreateDir, hourShift, versionDays_});

  connect(browseSource, &GradientButton::clicked, this,
          [this] { Browse(sourceField_, "Select Source Folder.."); });
  connect(browseTarget, &GradientButton::clicked, this,
          [this] { Browse(targetField_, "Select Target Folder.."); });
  // Choosing a row copies that item into the editor fields; BackupItemSelected ignores rows below
  // 0.
  connect(itemList_, &BackupListView::rowSelected, this, &SettingsWindow::BackupItemSelected);
  connect(add, &GradientButton::clicked, this, &SettingsWindow::AddItemClicked);
  connect(modify, &GradientButton::clicked, this, &SettingsWindow::ModifyItemClicked);
  connect(remove, &GradientButton::clicked, this, &SettingsWindow::RemoveItemClicked);
  connect(up, &GradientButton::clicked, this, &SettingsWindow::MoveItemUpClicked);
  connect(down, &GradientButton::clicked, this, &SettingsWindow::MoveItemDownClicked);
  // This box has two slots: the one AddCheck connected writes the setting, and this one only
  // warns.
  connect(dontCreateDir, &StyledCheckBox::clicked, this, &SettingsWindow::DontCreateDirClicked);
  return page;
}

// Every change of the spin box is written into keepVersionsDays at once; ShowLiveSettings sets the
// value under a signal blocker so that showing does not write it back.
QLayout* SettingsWindow::BuildVersionsRow(QWidget* page) {
  versionDays_ = new QSpinBox(page);
  versionDays_->setObjectName("SpinEditVersionDays");
  versionDays_->setRange(0, kKeepVersionsMaxDays);
  // At its minimum of 0 the box shows "0 (off)" in place of the number.
  versionDays_->setSpecialValueText("0 (off)");
  connect(versionDays_, &QSpinBox::valueChanged, this,
          [this](int days) { settings_.keepVersionsDays = days; });
  QHBoxLayout* row = Row({MakeLabel(page, "Keep deleted and replaced files for"), versionDays_,
                          MakeLabel(page, "days")});
  row->addStretch(1);
  return row;
}

// Two columns of the same shape: a field, add and remove buttons and a single-selection list;
// choosing a list entry copies it into its field, except while ShowLists rebuilds the lists with
// syncing_ set.
QWidget* SettingsWindow::BuildFilteringTab() {
  QWidget* page = MakePage("TabSheet2");
  QVBoxLayout* content = PageLayout(page);
  // The file masks on the left, the excluded folders beside them.
  auto* columns = new QHBoxLayout;
  auto* files = new QVBoxLayout;
  auto* folders = new QVBoxLayout;
  columns->addLayout(files, 1);
  columns->addLayout(folders, 1);
  content->addLayout(columns, 1);

  files->addWidget(MakeLabel(page, "Do not backup below listed files"));
  files->addWidget(MakeLabel(page, "Example: *.tmp"));
  maskField_ = MakeField(page, "Edit9");
  auto* add = MakeButton(page, "Lumo_grbutton27", "&add", ConfirmColor());
  auto* remove = MakeButton(page, "Lumo_grbutton28", "&remove", RemoveColor());
  files->addLayout(Row({maskField_, add, remove}));
  maskField_->setMinimumWidth(150);
  maskList_ = new ColumnListBox(page);
  maskList_->setObjectName("Lumo_listbox3");
  maskList_->setSelectionMode(QAbstractItemView::SingleSelection);
  files->addWidget(maskList_, 1);

  folders->addWidget(MakeLabel(page, "Do not backup listed folders"));
  folders->addWidget(MakeLabel(page, "Example: node_modules or .local/share/Trash"));
  folderField_ = MakeField(page, "EditExcludedFolder");
  auto* addFolder = MakeButton(page, "ButtonAddExcludedFolder", "a&dd", ConfirmColor());
  auto* removeFolder = MakeButton(page, "ButtonRemoveExcludedFolder", "r&emove", RemoveColor());
  folders->addLayout(Row({folderField_, addFolder, removeFolder}));
  folderField_->setMinimumWidth(150);
  folderList_ = new ColumnListBox(page);
  folderList_->setObjectName("ListExcludedFolders");
  folderList_->setSelectionMode(QAbstractItemView::SingleSelection);
  folders->addWidget(folderList_, 1);

  connect(add, &GradientButton::clicked, this, &SettingsWindow::AddMaskClicked);
  connect(remove, &GradientButton::clicked, this, &SettingsWindow::RemoveMaskClicked);
  connect(maskList_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!syncing_) MaskSelected();
  });
  connect(addFolder, &GradientButton::clicked, this, &SettingsWindow::AddExcludedFolderClicked);
  connect(removeFolder, &GradientButton::clicked, this,
          &SettingsWindow::RemoveExcludedFolderClicked);
  connect(folderList_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> selected = folderList_->selectedItems();
    if (!syncing_ && !selected.isEmpty()) folderField_->setText(selected.first()->text());
  });
  return page;
}

QWidget* SettingsWindow::BuildAfterBackupTab() {
  QWidget* page = MakePage("TabSheet3");
  QVBoxLayout* content = PageLayout(page);
  content->addWidget(MakeLabel(page, "Actions to do after backup is completed."));
  content->addWidget(AddCheck(page, "Lumo_checkbox4", "Archive backup folder after backup complete",
                              &Settings::autoArchive));
  content->addWidget(MakeLabel(page, "Folder to create archive of each backup target folders to:"));
  // BindText writes each edit into the setting and records how to show the setting again, so this
  // field follows ShowLiveSettings just as the check boxes do.
  QLineEdit* archiveField = BindText(MakeField(page, "Edit4"), &Settings::autoArchiveFolder);
  auto* browse = MakeButton(page, "Lumo_grbutton9", "&Browse");
  auto* archiveRow = new QHBoxLayout;
  archiveRow->addWidget(archiveField, 1);
  archiveRow->addWidget(browse);
  content->addLayout(archiveRow);
  content->addWidget(MakeLabel(page,
                               "Note! Archiving the mirrored/backup folders might take long time "
                               "depending of folder size(s)."));
  content->addWidget(AddCheck(page, "Lumo_checkbox2", "Add date to archive file name",
                              &Settings::addDateTimeToArchive));
  content->addWidget(AddCheck(page, "Lumo_checkbox3", "Use [year, month, day] formatting",
                              &Settings::dateFormatting));
  content->addWidget(
      AddCheck(page, "Lumo_checkbox5", "Include Time on Filename", &Settings::addTimestamp));
  StyledCheckBox* removeOld =
      AddCheck(page, "Lumo_checkbox6", "Remove files older than", &Settings::removeOld);
  QLineEdit* days = BindText(MakeField(page, "Edit1"), &Settings::removeOlderThan);
  days->setFixedWidth(60);
  content->addLayout(Row({removeOld, days, MakeLabel(page, "days")}));
  content->addStretch(1);

  connect(browse, &GradientButton::clicked, this,
          [this, archiveField] { Browse(archiveField, "Select Archive Target Folder"); });
  return page;
}

// The read-only view below shows the log file's text, loaded again whenever the window becomes
// active.
QWidget* SettingsWindow::BuildLoggingTab() {
  QWidget* page = MakePage("TabSheet4");
  QVBoxLayout* content = PageLayout(page);
  content->addWidget(AddCheck(page, "Checkbox12",
                              "Continue even on exception, Log problem file allways",
                              &Settings::skipExceptions));
  content->addWidget(
      AddCheck(page, "Checkbox6", "Show all actions in Log book", &Settings::showActions));
  content->addWidget(AddCheck(page, "Checkbox7", "Save log messages to File", &Settings::saveLog));
  StyledCheckBox* limit =
      AddCheck(page, "Lumo_checkbox7", "New log file if size exceeds", &Settings::limitLogFileSize);
  StyledEdit* limitKb = MakeNumberField(page, "Lumo_edit1");
  BindText(limitKb, &Settings::logFileSizeLimitKb);
  content->addLayout(Row({limit, limitKb, MakeLabel(page, "kBytes")}));

  logView_ = new LogMemo(page);
  logView_->setObjectName("Memo1");
  logView_->setReadOnly(true);
  logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
  logView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  logView_->setToolTip("Right click to open log options menu");
  // With a custom policy the view emits customContextMenuRequested and shows no menu of its own;
  // the connection below pops up logMenu_ at the click, mapped to screen coordinates.
  logView_->setContextMenuPolicy(Qt::CustomContextMenu);
  content->addWidget(logView_, 1);

  // Parented to the window, so the menu is deleted with it.
  logMenu_ = new QMenu(this);
  logMenu_->setObjectName("PopupMenu1");
  QAction* clearLog = logMenu_->addAction("Clear Log");
  clearLog->setObjectName("ClearLog1");
  logMenu_->addAction("Cancel")->setObjectName("Cancel1");  // only closes the menu
  connect(clearLog, &QAction::triggered, this, &SettingsWindow::ClearLogMenuClicked);
  connect(logView_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { logMenu_->popup(logView_->mapToGlobal(at)); });
  return page;
}

QWidget* SettingsWindow::BuildMiscTab() {
  QWidget* page = MakePage("TabSheet5");
  QVBoxLayout* content = PageLayout(page);
  content->addWidget(
      AddCheck(page, "Checkbox1", "Prompt before backing up files", &Settings::promptBefore));
  content->addWidget(AddCheck(page, "Checkbox13", "Show changed files before doing the backup",
                              &Settings::showChanged));
  StyledCheckBox* warnSpace = AddCheck(
      page, "Checkbox2", "Warn me if target drive free space goes below", &Settings::promptSpace);
  StyledEdit* spaceLimit = MakeNumberField(page, "Lumo_edit3");
  BindText(spaceLimit, &Settings::spaceLimit);
  content->addLayout(Row({warnSpace, spaceLimit, MakeLabel(page, "Mbytes")}));
  content->addWidget(
      AddCheck(page, "Checkbox9", "Disable backup on program close", &Settings::ignoreCloseBackup));
  content->addWidget(AddCheck(page, "Lumo_checkbox1", "Set application priority below normal",
                              &Settings::priorityDrop));
  content->addWidget(AddCheck(page, "Checkbox14", "Disable checking updates on program startup",
                              &Settings::disableUpdateCheck));
  // The autostart entry, not a setting of the file: it acts at once.
  startupCheck_ = new StyledCheckBox(page);
  startupCheck_->setObjectName("Checkbox5");
  startupCheck_->setCaption(kStartAtLogOnCaption);
  content->addWidget(startupCheck_);
  content->addStretch(1);
  // Not made through AddCheck, so a click is not simply stored: StartAtLogOnClicked alone sets
  // startWithSystem, from whether the entry exists afterwards.
  connect(startupCheck_, &StyledCheckBox::clicked, this, &SettingsWindow::StartAtLogOnClicked);
  return page;
}

// Apply saves and closes; Cancel goes through reject, which puts back the settings held since the
// window was last shown.
QWidget* SettingsWindow::BuildButtonRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 0);
  auto* apply = MakeButton(row, "Lumo_grbutton4", "A&pply Settings", ConfirmColor());
  auto* clearLogFile = MakeButton(row, "Lumo_grbutton29", "C&lear Log File");
  auto* dataFolder = MakeButton(row, "Lumo_grbutton18", "&Data Folder");
  auto* cancel = MakeButton(row, "Lumo_grbutton3", "Ca&ncel");
  layout->addWidget(apply);
  layout->addWidget(clearLogFile);
  layout->addWidget(dataFolder);
  layout->addStretch(1);
  layout->addWidget(cancel);
  connect(apply, &GradientButton::clicked, this, &SettingsWindow::ApplyClicked);
  connect(clearLogFile, &GradientButton::clicked, this, &SettingsWindow::ClearLogFileClicked);
  connect(dataFolder, &GradientButton::clicked, this, &SettingsWindow::DataFolderClicked);
  connect(cancel, &GradientButton::clicked, this, &QDialog::reject);  // writes nothing
  return row;
}

// Each box is recorded with its member pointer in checks_; ShowLiveSettings later sets every
// recorded box from Settings.
StyledCheckBox* SettingsWindow::AddCheck(QWidget* page, const char* name, const char* caption,
                                         bool Settings::*member) {
  auto* check = new StyledCheckBox(page);
  check->setObjectName(QString::fromUtf8(name));
  check->setCaption(QString::fromUtf8(caption));
  // The check boxes are the live settings: a click is in force at once.
  connect(check, &StyledCheckBox::clicked, this,
          [this, member](bool checked) { settings_.*member = checked; });
  checks_.emplace_back(check, member);
  return check;
}

// The two overloads differ only in conversion: plain text is stored as typed, while a
// WholeNumberSetting is built from the text and shown back through its Text(); both add a getter
// to texts_.
QLineEdit* SettingsWindow::BindText(QLineEdit* field, std::string Settings::*member) {
  connect(field, &QLineEdit::textChanged, this,
          [this, member](const QString& text) { settings_.*member = ToStdString(text); });
  texts_.push_back({field, [member](const Settings& s) { return s.*member; }});
  return field;
}

QLineEdit* SettingsWindow::BindText(QLineEdit* field, WholeNumberSetting Settings::*member) {
  connect(field, &QLineEdit::textChanged, this, [this, member](const QString& text) {
    settings_.*member = WholeNumberSetting(ToStdString(text));
  });
  texts_.push_back({field, [member](const Settings& s) { return (s.*member).Text(); }});
  return field;
}

// The fallback handed to the store is the current size centred over the parent with the designed
// column widths; whatever comes back is held on a screen with minimumSize() as its floor, so a
// stored size smaller than the minimum grows back.
void SettingsWindow::RestoreGeometry() {
  SettingsWindowGeometry designed;
  // Until the user has placed it, the window opens over the main window.
  const QPoint over = PlaceOver(parentWidget(), size());
  designed.rect = {over.x(), over.y(), width(), height()};
  designed.headerWidths = kDesignedSectionWidths;
  const SettingsWindowGeometry stored = store_.ReadSettingsWindowGeometry(designed);

  const QRect kept =
      KeptOnScreen(QRect(stored.rect.left, stored.rect.top, stored.rect.width, stored.rect.height),
                   minimumSize());
  move(kept.topLeft());
  resize(kept.size());
  itemList_->SetSectionWidths(stored.headerWidths);
}

// The order matters: the file is read into settings_, the system hooks are applied to the result,
// and only then are the controls filled.
void SettingsWindow::LoadSettings() {
  store_.LoadSettings(settings_);
  ApplySystemSettings(settings_, system_);
  ShowLiveSettings();
}

void SettingsWindow::ShowLiveSettings() {
  for (auto& [check, member] : checks_) check->setChecked(settings_.*member);
  for (const TextBinding& binding : texts_) {
    const QString text = ToQString(binding.text(settings_));
    // Set only when the text differs: setText emits textChanged, which passes the value back into
    // settings_ through the BindText slot.
    if (binding.field->text() != text) binding.field->setText(text);
  }
  // The autostart box has no entry in checks_, so it is set here by hand.
  startupCheck_->setChecked(settings_.startWithSystem);
  {
    // An unreadable value shows as the longest keep and stays in force until edited.
    const QSignalBlocker loading(versionDays_);
    versionDays_->setValue(settings_.keepVersionsDays == kKeepVersionsUnreadable
                               ? kKeepVersionsMaxDays
                               : settings_.keepVersionsDays);
  }
  // -1 and -1 select no item and no mask.
  ShowLists(-1, -1);
}

// The mask and folder lists are rebuilt with syncing_ set, so their selection handlers do not copy
// entries into the fields during the rebuild; a mask row outside the new list, such as 5 in a list
// of 3, leaves none selected, and the folder list always ends with none selected.
void SettingsWindow::ShowLists(int selectedItem, int selectedMask) {
  itemList_->SetRows(settings_.backupList, selectedItem);
  syncing_ = true;
  QStringList masks;
  for (const std::string& mask : settings_.maskList) masks.push_back(ToQString(mask));
  maskList_->setRows(masks);
  maskList_->clearSelection();
  if (selectedMask >= 0 && selectedMask < maskList_->count())
    maskList_->setCurrentRow(selectedMask);
  QStringList folders;
  for (const std::string& folder : settings_.excludedFolders) folders.push_back(ToQString(folder));
  folderList_->setRows(folders);
  folderList_->clearSelection();
  syncing_ = false;
}

// The file name is appended to DataFolder's text with no separator added here.
std::string SettingsWindow::LogFilePath() const {
  return store_.DataFolder() + kLogFileName;
}

// A file that cannot be opened is reported inside the view, not in a box, since this runs each
// time the window becomes active.
void SettingsWindow::LoadLogView() {
  const QString path = ToQString(LogFilePath());
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    logView_->setPlainText("Failed to open \"" + path + "\".");
    return;
  }
  logView_->setPlainText(QString::fromUtf8(file.readAll()));
  logView_->ScrollToBottom();
}

// The log is reloaded each time the window becomes the active one, so lines written while another
// window had the focus appear.
void SettingsWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) LoadLogView();
}

void SettingsWindow::showEvent(QShowEvent* event) {
  // A run may have stamped an item or the list may have changed while hidden.
  const int item = itemList_->SelectedRow();
  const QList<QListWidgetItem*> masks = maskList_->selectedItems();
  ShowLists(item, masks.isEmpty() ? -1 : maskList_->row(masks.first()));
  // The copy is taken on every show, so Cancel undoes only what changed since the window last
  // appeared.
  opened_ = settings_;
  QDialog::showEvent(event);
}

// Esc also lands here. Only a visible window is restored; startWithSystem is kept through the
// restore, and backupListEdited is emitted only when the item list differs from the copy.
void SettingsWindow::reject() {
  if (isVisible()) {
    // The autostart entry is not part of what Cancel undoes: its box acted at once.
    const bool startWithSystem = settings_.startWithSystem;
    const bool listChanged = settings_.backupList != opened_.backupList;
    settings_ = opened_;
    settings_.startWithSystem = startWithSystem;
    ShowLiveSettings();
    if (listChanged) emit backupListEdited();
  }
  QDialog::reject();
}

// Each item edit that changes the list goes through here: the list is redrawn with `selected` and
// backupListEdited is emitted.
void SettingsWindow::ShowEditedList(int selected) {
  itemList_->SetRows(settings_.backupList, selected);
  emit backupListEdited();
}

// Copies the item's source, target, type, interval and arrival flag into the editor, where Modify
// can change them.
void SettingsWindow::BackupItemSelected(int row) {
  if (row < 0) return;
  const BackupItemFields fields = FieldsOfRow(settings_.backupList, row);
  sourceField_->setText(ToQString(fields.source));
  targetField_->setText(ToQString(fields.target));
  typeBox_->setEditText(ToQString(fields.type));
  intervalField_->setText(ToQString(fields.interval));
  targetArrivalCheck_->setChecked(fields.startWhenTargetArrives);
}

// The type is the editable box's current text, so a typed type that is not in the list is taken as
// it stands; NoInsert keeps the list itself unchanged.
BackupItemFields SettingsWindow::EditedFields() const {
  return {ToStdString(sourceField_->text()), ToStdString(targetField_->text()),
          ToStdString(typeBox_->currentText()), ToStdString(intervalField_->text()),
          targetArrivalCheck_->checked()};
}

// AddBackupItem gets a callback that asks the user in a confirmation box, the current time and the
// folder rules; an error goes to a box, and the list is redrawn only when the edit reports a
// change, with `selected` as it stands after the call.
void SettingsWindow::AddItemClicked() {
  int selected = itemList_->SelectedRow();
  const BackupListEdit edit = AddBackupItem(
      EditedFields(), settings_.backupList, selected,
      [this](const std::string& question) {
        return ShowBox(this, BoxKind::Confirmation, ToQString(question));
      },
      Now(), FolderRulesOf(settings_));
  if (!edit.ok())
    ShowBox(this, BoxKind::Error, ToQString(edit.error()));
  else if (edit.value())
    ShowEditedList(selected);
}

// Changes the selected row from the editor fields; `selected` is const here, so the same row stays
// selected after the redraw.
void SettingsWindow::ModifyItemClicked() {
  const int selected = itemList_->SelectedRow();
  const BackupListEdit edit =
      ModifyBackupItem(EditedFields(), settings_.backupList, selected, FolderRulesOf(settings_));
  if (!edit.ok())
    ShowBox(this, BoxKind::Error, ToQString(edit.error()));
  else if (edit.value())
    ShowEditedList(selected);
}

// The list is redrawn only when its size dropped, which means a row was really removed; the editor
// is reset from what RemoveBackupItem returns either way, with the type box back at its first
// entry.
void SettingsWindow::RemoveItemClicked() {
  int selected = itemList_->SelectedRow();
  const std::size_t rowsBefore = settings_.backupList.size();
  const BackupItemFields reset = RemoveBackupItem(settings_.backupList, selected);
  if (settings_.backupList.size() != rowsBefore) ShowEditedList(selected);
  sourceField_->setText(ToQString(reset.source));
  targetField_->setText(ToQString(reset.target));
  typeBox_->setCurrentIndex(0);
  intervalField_->setText(ToQString(reset.interval));
  targetArrivalCheck_->setChecked(reset.startWhenTargetArrives);
  sourceField_->setFocus();
}

// `row` names the item to move and `selected` is a separate variable passed to the call, so the
// redraw selects the row the call leaves in it.
void SettingsWindow::MoveItemUpClicked() {
  const int row = itemList_->SelectedRow();
  int selected = row;
  if (MoveItemUp(settings_.backupList, row, selected)) ShowEditedList(selected);
}

void SettingsWindow::MoveItemDownClicked() {
  const int row = itemList_->SelectedRow();
  int selected = row;
  if (MoveItemDown(settings_.backupList, row, selected)) ShowEditedList(selected);
}

// Empty text is ignored without a message; text holding a line break is refused with the
// `unstorable` message. Nothing checks for an entry already in the list. After adding, the lists
// are redrawn with the item selection kept and no mask selected.
void SettingsWindow::AddToTextList(QLineEdit* field, std::vector<std::string>& list,
                                   const char* unstorable) {
  if (field->text().isEmpty()) return;
  const std::string text = ToStdString(field->text());
  if (HoldsLineBreak(text)) {
    ShowBox(this, BoxKind::Error, unstorable);
    return;
  }
  list.push_back(text);
  ShowLists(itemList_->SelectedRow(), -1);
  field->clear();
  field->setFocus();
}

// Only the first selected row is removed, and only when its index lies inside `list`; the field is
// cleared and focused even when nothing was selected.
void SettingsWindow::RemoveFromTextList(QLineEdit* field, controls::ColumnListBox* view,
                                        std::vector<std::string>& list) {
  const QList<QListWidgetItem*> selected = view->selectedItems();
  if (!selected.isEmpty()) {
    const int row = view->row(selected.first());
    if (row >= 0 && row < static_cast<int>(list.size())) list.erase(list.begin() + row);
    ShowLists(itemList_->SelectedRow(), -1);
  }
  field->clear();
  field->setFocus();
}

void SettingsWindow::AddMaskClicked() {
  AddToTextList(maskField_, settings_.maskList, kMaskUnstorable);
}

void SettingsWindow::RemoveMaskClicked() {
  RemoveFromTextList(maskField_, maskList_, settings_.maskList);
}

void SettingsWindow::AddExcludedFolderClicked() {
  AddToTextList(folderField_, settings_.excludedFolders, kExcludedFolderUnstorable);
}

void SettingsWindow::RemoveExcludedFolderClicked() {
  RemoveFromTextList(folderField_, folderList_, settings_.excludedFolders);
}

void SettingsWindow::MaskSelected() {
  const QList<QListWidgetItem*> selected = maskList_->selectedItems();
  if (!selected.isEmpty()) maskField_->setText(selected.first()->text());
}

// The dialog starts at the field's folder, or at the data folder when the field is empty; an empty
// result, as from a cancelled dialog, leaves the field unchanged, and a chosen path is passed
// through UniversalName before it is shown.
void SettingsWindow::Browse(QLineEdit* field, const QString& title) {
  const QString start = field->text().isEmpty() ? ToQString(store_.DataFolder()) : field->text();
  const QString picked = seams_.browseForFolder(this, title, start);
  if (picked.isEmpty()) return;
  field->setText(ToQString(UniversalName(ToStdString(picked))));
  field->setFocus();
}

// Only warns, and only with more than one backup item; the setting itself was already written by
// the slot AddCheck connected first.
void SettingsWindow::DontCreateDirClicked(bool checked) {
  if (checked && settings_.backupList.size() > 1)
    ShowBox(this, BoxKind::Warning, kDontCreateDirWarning);
}

void SettingsWindow::StartAtLogOnClicked(bool checked) {
  // The results are not looked at: the box shows whether the entry is really there, also
  // when writing it failed.
  if (checked)
    (void)WriteAutostartEntry(kStartupEntryName, seams_.programFile());
  else
    (void)RemoveAutostartEntry(kStartupEntryName);
  settings_.startWithSystem = AutostartEntryExists(kStartupEntryName);
  startupCheck_->setChecked(settings_.startWithSystem);
}

// accept closes the window without calling reject, so the saved settings are not replaced by
// opened_.
void SettingsWindow::ApplyClicked() {
  if (const Status saved = store_.SaveSettings(settings_); !saved.ok()) {
    ShowBox(this, BoxKind::Error, ToQString(saved.error()));
    return;  // the window stays open
  }
  accept();
}

void SettingsWindow::DataFolderClicked() {
  // The path on a line of its own: the folder can still be found where no file manager opens.
  const QString folder = ToQString(store_.DataFolder());
  if (!seams_.openFolder(folder))
    ShowBox(this, BoxKind::Error, "Failed to open datafolder.\r" + folder);
}

// The view is reloaded whatever happened, so after a deletion it shows the message that the file
// could not be opened.
void SettingsWindow::ClearLogFileClicked() {
  const std::string path = LogFilePath();
  if (FileExists(path)) {
    if (ShellDeleteFile(path, false, false, false))
      ShowBox(this, BoxKind::Information, "Log file deleted.");
    else
      ShowBox(this, BoxKind::Error, "Failed to delete log file.");
  } else {
    ShowBox(this, BoxKind::Warning, "Log file does not exist.");
  }
  LoadLogView();
}

// When the file is absent the view shows "Log book empty."; after a successful deletion the view
// keeps its text until the next activation reloads it.
void SettingsWindow::ClearLogMenuClicked() {
  const std::string path = LogFilePath();
  if (!FileExists(path)) {
    logView_->setPlainText("Log book empty.");
    return;
  }
  if (!ShellDeleteFile(path, false, false, true))
    ShowBox(this, BoxKind::Error, "Failed to delete log book file.");
}

}  // namespace vw::app
