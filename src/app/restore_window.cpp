/*
 * The Restore window: pick a backup item, then a kept version or the current backup, select files
 * and folders in the version tree, and restore them to the item's source folder or into another
 * folder. RestoreClicked checks the choice and builds the request; StartRestore copies the
 * settings and runs RestoreSelection on the worker thread, with progress brought back through
 * host_. RestoreEnded, on the window's thread, adds the round to the totals, may ask once to
 * replace existing files and start a second round, and ends with a summary. Stop, closing and
 * destruction only set the abort flag.
 */
#include "app/restore_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/message_boxes.h"
#include "app/settings_widgets.h"
#include "app/version_tree.h"
#include "controls/control_style.h"
#include "controls/gradient_button.h"
#include "controls/styled_progress_bar.h"
#include "engine/long_path.h"
#include "engine/versions/version_browse.h"
#include "settings/backup_item.h"
#include "util/paths.h"

namespace vw::app {
using controls::ConfirmColor;
using controls::GradientButton;
using controls::RemoveColor;
using controls::StyledProgressBar;

namespace {

QString DefaultBrowse(QWidget* parent, const QString& title, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Gives "1 file" for one and the plural otherwise, including "0 files".
std::string FilesText(int count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

// Example: 3 gives "3 files already exist. Replace them?"; 1 gives "1 file already exists. Replace
// them?".
std::string ReplaceQuestion(int existing) {
  return FilesText(existing) + (existing == 1 ? " already exists" : " already exist") +
         ". Replace them?";
}

RestoreWindow::RestoreWindow(const Settings& settings, LogBook& log, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      log_(log),
      seams_{DefaultBrowse},
      rowsSource_([this] { return settings_.backupList; }),
      runActive_([] { return false; }),
      host_(this, [this](int position) { bar_->setPosition(position); }) {
  setObjectName("Tf_restore");
  setWindowTitle("Restore");
  setModal(false);
  resize(640, 480);
  UseWhiteBackground(this);

  items_ = new QComboBox(this);
  items_->setObjectName("ItemCombo");
  versions_ = new QComboBox(this);
  versions_->setObjectName("VersionCombo");
  tree_ = new VersionTree(this);

  toOriginal_ = new QRadioButton("Restore to the &original place", this);
  toOriginal_->setObjectName("OriginalPlaceRadio");
  toOriginal_->setChecked(true);
  toFolder_ = new QRadioButton("Restore &into this folder:", this);
  toFolder_->setObjectName("OtherFolderRadio");
  folder_ = new QLineEdit(this);
  folder_->setObjectName("FolderEdit");
  browse_ = MakeButton(this, "BrowseButton", "Bro&wse…");

  bar_ = new StyledProgressBar(this);
  bar_->setObjectName("RestoreProgress");
  bar_->setMin(0);
  bar_->setMax(100);
  bar_->setSteps(0);
  bar_->setColorStart(RemoveColor());
  bar_->setColorEnd(ConfirmColor());
  bar_->setColorBack(controls::ClBtnShadow());
  bar_->setValueAsText(true);
  status_ = new QLabel(this);
  status_->setObjectName("StatusLabel");
  status_->setWordWrap(true);

  // Mnemonics: Alt+B, Alt+D, Alt+O, Alt+I, Alt+W, Alt+R, Alt+S, Alt+C.
  restore_ = MakeButton(this, "RestoreButton", "&Restore", ConfirmColor());
  stop_ = MakeButton(this, "StopButton", "&Stop");
  close_ = MakeButton(this, "CloseButton", "&Close");

  auto* choice = new QGridLayout;
  auto* itemLabel = new QLabel("&Backup item:", this);
  itemLabel->setObjectName("ItemLabel");
  itemLabel->setBuddy(items_);
  auto* versionLabel = new QLabel("&Date:", this);
  versionLabel->setBuddy(versions_);
  versionLabel->setObjectName("VersionLabel");
  choice->addWidget(itemLabel, 0, 0);
  choice->addWidget(items_, 0, 1);
  choice->addWidget(versionLabel, 1, 0);
  choice->addWidget(versions_, 1, 1);
  choice->setColumnStretch(1, 1);
  auto* into = new QHBoxLayout;
  into->addWidget(toFolder_);
  into->addWidget(folder_, 1);
  into->addWidget(browse_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(restore_);
  buttons->addWidget(stop_);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(choice);
  layout->addWidget(tree_, 1);
  layout->addWidget(toOriginal_);
  layout->addLayout(into);
  layout->addWidget(bar_);
  layout->addWidget(status_);
  layout->addLayout(buttons);

  connect(items_, &QComboBox::currentIndexChanged, this, &RestoreWindow::ItemChosen);
  connect(versions_, &QComboBox::currentIndexChanged, this, &RestoreWindow::VersionChosen);
  connect(browse_, &GradientButton::clicked, this, &RestoreWindow::BrowseClicked);
  connect(folder_, &QLineEdit::textEdited, this, [this] { toFolder_->setChecked(true); });
  connect(restore_, &GradientButton::clicked, this, &RestoreWindow::RestoreClicked);
  connect(stop_, &GradientButton::clicked, this, &RestoreWindow::StopClicked);
  connect(close_, &GradientButton::clicked, this, &QDialog::close);
  connect(&worker_, &RunWorker::finished, this, &RestoreWindow::RestoreEnded);
  // Starts idle: Restore and the choices enabled, Stop disabled, the bar hidden.
  SetWorking(false);
}

RestoreWindow::~RestoreWindow() {
  // Sets the abort flag that a running restore checks between entries.
  jobState_.abort = true;
}

void RestoreWindow::SetSeams(Seams seams) {
  // A null function in the given seams keeps the current one; SetRowsSource and SetRunActive
  // follow the same rule.
  if (seams.browseForFolder) seams_.browseForFolder = std::move(seams.browseForFolder);
}

void RestoreWindow::SetRowsSource(std::function<std::vector<BackupItem>()> source) {
  if (source) rowsSource_ = std::move(source);
}

void RestoreWindow::SetRunActive(std::function<bool()> active) {
  if (active) runActive_ = std::move(active);
}

void RestoreWindow::ShowWindow() {
  // The item list is reloaded only when the window was hidden, so an open window keeps its choice
  // and tree.
  if (!isVisible()) UpdateItems();
  show();
  raise();
  activateWindow();
}

void RestoreWindow::UpdateItems() {
  // The chosen item's text is kept so the same item stays chosen after the reload when it is still
  // listed; otherwise the first item is chosen.
  const QString chosen = items_->currentText();
  rows_ = rowsSource_();
  // Signals are blocked while the list is refilled, so ItemChosen runs once, called directly after
  // the index is set.
  const QSignalBlocker quiet(items_);
  items_->clear();
  for (const BackupItem& item : rows_)
    items_->addItem(Text(item.Source() + "  →  " + item.Target()));
  const int index = items_->findText(chosen);
  items_->setCurrentIndex(index >= 0 ? index : 0);
  // With no rows the index is -1 and ItemChosen only clears the window.
  ItemChosen(items_->currentIndex());
}

void RestoreWindow::ItemChosen(int index) {
  // Everything about the previous item is cleared first, so an item whose target is unavailable
  // leaves an empty tree and placeKnown_ false, which stops VersionChosen and makes RestoreClicked
  // refuse.
  placeKnown_ = false;
  tree_->Clear();
  {
    const QSignalBlocker quiet(versions_);
    versions_->clear();
  }
  status_->clear();
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  const BackupItem& item = rows_[static_cast<std::size_t>(index)];
  source_ = item.Source();
  const std::string& target = item.Target();
  if (!IsDirectory(target)) {
    status_->setText(Text("Target folder [" + target + "] not available."));
    return;
  }
  place_ = VersionsPlaceOf(source_, target, settings_.dontCreateDir);
  placeKnown_ = true;
  {
    const QSignalBlocker quiet(versions_);
    // The first entry carries an empty stamp for the current backup; each kept run's entry carries
    // its stamp as data, which Stamp reads back.
    versions_->addItem(kCurrentBackup, QString());
    for (const std::string& stamp : KeptRunStamps(place_))
      versions_->addItem(Text(stamp), Text(stamp));
    versions_->setCurrentIndex(0);
  }
  VersionChosen(0);
}

void RestoreWindow::VersionChosen(int) {
  // Nothing to show until ItemChosen has found the item's target folder.
  if (!placeKnown_) return;
  status_->clear();
  if (const Status shown = tree_->ShowVersion(VersionTreeRoot(place_, Stamp())); !shown.ok())
    status_->setText(Text("Cannot read " + shown.error()));
}

std::string RestoreWindow::Stamp() const {
  return versions_->currentData().toString().toStdString();
}

void RestoreWindow::BrowseClicked() {
  // The folder dialog opens at the typed folder, or at the item's source folder when none is
  // typed.
  const QString start = folder_->text().isEmpty() ? Text(source_) : folder_->text();
  const QString chosen = seams_.browseForFolder(this, kChooseRestoreFolder, start);
  // An empty result, as from a cancelled dialog, keeps the folder and the radio choice as they
  // were.
  if (chosen.isEmpty()) return;
  folder_->setText(chosen);
  toFolder_->setChecked(true);
}

void RestoreWindow::RestoreClicked() {
  if (Busy()) return;
  // Only the outermost selected paths are restored, since restoring a folder brings its contents.
  const std::vector<std::string> paths = OutermostPaths(tree_->SelectedPaths());
  if (!placeKnown_ || paths.empty()) {
    ShowBox(this, BoxKind::Error, kRestoreNothingSelected);
    return;
  }
  if (runActive_()) {
    // The run changes the mirror the restore reads, and the source it may write.
    ShowBox(this, BoxKind::Warning, kRestoreWhileRunning);
    return;
  }
  RestoreRequest request;
  request.place = place_;
  request.stamp = Stamp();
  request.intoDestination = toFolder_->isChecked();
  if (request.intoDestination) {
    // Surrounding spaces are trimmed and the folder is made a full path before use.
    const std::string folder = folder_->text().trimmed().toStdString();
    if (folder.empty()) {
      ShowBox(this, BoxKind::Error, kChooseRestoreFolder);
      return;
    }
    request.destination = FullPathName(folder);
  } else {
    request.destination = source_;
  }
  // The destination must already exist as a folder; nothing here creates it.
  if (!IsDirectory(request.destination)) {
    ShowBox(this, BoxKind::Error,
            Text((request.intoDestination ? "Folder [" : "Source folder [") + request.destination +
                 "] not available."));
    return;
  }
  request_ = request;
  // A new restore starts its totals from zero; a replace round only adds to them.
  total_ = {};
  StartRestore(paths, false);
}

void RestoreWindow::StartRestore(const std::vector<std::string>& paths, bool replace) {
  // The worker reads its own copy: the live settings may change while it runs.
  jobSettings_ = settings_;
  // Cleared at every start, so a Stop from an earlier round does not end this one.
  jobState_.abort = false;
  request_.replace = replace;
  paths_ = paths;
  replacing_ = replace;
  host_.Reset();
  bar_->setPosition(0);
  status_->setText("Restoring…");
  SetWorking(true);
  // The worker writes only outcome_, which RestoreEnded reads after the worker's finished signal.
  worker_.Start([this] {
    EngineContext context{jobSettings_, log_, host_, jobState_};
    outcome_ = RestoreSelection(context, request_, paths_,
                                [this](double from, double to) { host_.SetShare(from, to); });
  });
}

void RestoreWindow::StopClicked() {
  // Only sets the flag; RestoreSelection notices it before the next entry and reports the
  // selection interrupted.
  jobState_.abort = true;
}

void RestoreWindow::RestoreEnded() {
  SetWorking(false);
  // After a failed log write the box appears only while the window is open, but restoreFinished is
  // emitted either way.
  if (!outcome_.ok()) {
    if (isVisible()) ShowFailure(outcome_.error());
    emit restoreFinished();
    return;
  }
  const SelectionOutcome& outcome = outcome_.value();
  // The replace round restores a part of the selection; the summary counts the whole.
  if (!replacing_) total_.selected = outcome.selected;
  total_.restored += outcome.restored;
  total_.files += outcome.files;
  total_.incomplete = total_.incomplete || outcome.incomplete;
  // Interrupted, existing and refusedFiles come from this round alone, while restored and files
  // add up over the rounds.
  total_.interrupted = outcome.interrupted;
  total_.existing = outcome.existing;
  total_.refusedFiles = outcome.refusedFiles;
  // Asked only after a first round that was not stopped, while the window is open; a replace round
  // never asks, so there are at most two rounds.
  const bool ask = !replacing_ && outcome.existing > 0 && !outcome.interrupted && isVisible();
  // No, the default, goes straight to the summary with the existing files left as they were.
  if (ask && AskDefaultNo(this, Text(ReplaceQuestion(outcome.existing)))) {
    // Only the entries refused for existing files run again, now with replace set.
    StartRestore(outcome.refusedForExisting, true);
    return;
  }
  if (isVisible()) ShowSummary();
  emit restoreFinished();
}

// The log file could not be written: the restore stopped.
void RestoreWindow::ShowFailure(const std::string& error) {
  status_->setText(Text(error));
  ShowBox(this, BoxKind::Error, Text(error));
}

void RestoreWindow::ShowSummary() {
  // Example: 5 restored of 8 selected with 3 existing gives "Restore ready: 5 of 8 files
  // restored." and then "3 files already there left as they were.".
  std::string text = (total_.interrupted ? "Restore stopped: " : "Restore ready: ") +
                     std::to_string(total_.restored) + " of " + FilesText(total_.selected) +
                     " restored.";
  if (!replacing_ && total_.existing > 0)
    text += "\r" + FilesText(total_.existing) + " already there left as they were.";
  if (total_.incomplete) text += "\rSome entries could not be restored; the log book says why.";
  // The status line joins the lines with spaces; the box keeps the breaks.
  status_->setText(Text(text).replace('\r', ' '));
  const bool clean =
      !total_.interrupted && !total_.incomplete && (replacing_ || total_.existing == 0);
  ShowBox(this, clean ? BoxKind::Information : BoxKind::Warning, Text(text));
}

void RestoreWindow::SetWorking(bool working) {
  restore_->setEnabled(!working);
  stop_->setEnabled(working);
  items_->setEnabled(!working);
  versions_->setEnabled(!working);
  // The bar is shown only while a restore runs.
  bar_->setVisible(working);
}

void RestoreWindow::closeEvent(QCloseEvent* event) {
  // Closing stops a restore: the file being written is left out, never half-written.
  if (Busy()) jobState_.abort = true;
  QDialog::closeEvent(event);
}

}  // namespace vw::app
