/*
 * Builds the non-modal select-backup dialog: a backup list view above Start Selected, Restore… and
 * Cancel. The rows are copied from rowsSource_ when the dialog is shown, when UpdateContents is
 * called, and after each save the store reports through its hook. Start Selected, or an Enter no
 * button took, checks the selection and then runActive_, and hands the chosen row's source and
 * target to start_. The hook copies the rows on the saving thread and shows them on the dialog's
 * thread; the destructor clears it.
 */
#include "app/select_backup_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/message_boxes.h"
#include "app/settings_backup_list_view.h"
#include "app/settings_widgets.h"
#include "controls/column_list_box.h"
#include "controls/control_style.h"
#include "controls/gradient_button.h"

namespace vw::app {
using controls::ConfirmColor;
using controls::GradientButton;

SelectBackupDialog::SelectBackupDialog(const Settings& settings, const RunState& state,
                                       StartBackup start, SettingsStore* store, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      state_(state),
      start_(std::move(start)),
      rowsSource_([this] { return settings_.backupList; }),
      runActive_([this] { return state_.running.load(); }),
      store_(store),
      view_(new BackupListView(this)) {
  setObjectName("Tf_select_backup");
  setWindowTitle("Select Backup");
  setModal(false);
  resize(651, 154);
  UseWhiteBackground(this);

  // Mnemonics: Alt+S, Alt+R, Alt+C.
  auto* startButton = MakeButton(this, "Lumo_grbutton4", "&Start Selected", ConfirmColor());
  auto* restore = MakeButton(this, "RestoreButton", "&Restore…");
  auto* cancel = MakeButton(this, "Lumo_grbutton3", "&Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(startButton);
  buttons->addWidget(restore);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);

  connect(startButton, &GradientButton::clicked, this, &SelectBackupDialog::StartSelectedClicked);
  // Unless SetShowRestore was given a function, this click does nothing.
  connect(restore, &GradientButton::clicked, this, [this] {
    if (showRestore_) showRestore_();
  });
  connect(cancel, &GradientButton::clicked, this, &QDialog::reject);

  if (store_) {
    // A run may save on a worker thread: the rows are copied there, right after it wrote
    // them, and shown on the dialog's thread.
    store_->SetBackupTimesSavedHook([this] {
      std::vector<BackupItem> rows = rowsSource_();
      // AutoConnection calls the lambda at once when the save happens on the dialog's own thread,
      // and queues it otherwise.
      QMetaObject::invokeMethod(
          this,
          [this, rows = std::move(rows)]() mutable {
            // A hidden dialog drops the rows; showEvent copies them again when it opens.
            if (isVisible()) ShowRows(std::move(rows));
          },
          Qt::AutoConnection);
    });
  }
}

SelectBackupDialog::~SelectBackupDialog() {
  // The hook captures this, so it is cleared before the dialog is gone.
  if (store_) store_->SetBackupTimesSavedHook(nullptr);
}

void SelectBackupDialog::SetRowsSource(std::function<std::vector<BackupItem>()> source) {
  if (source) rowsSource_ = std::move(source);
}

void SelectBackupDialog::SetRunActive(std::function<bool()> active) {
  if (active) runActive_ = std::move(active);
}

void SelectBackupDialog::ShowDialog() {
  show();
  raise();
  activateWindow();
}

void SelectBackupDialog::UpdateContents() {
  ShowRows(rowsSource_());
}

void SelectBackupDialog::ShowRows(std::vector<BackupItem> rows) {
  rows_ = std::move(rows);
  view_->SetRows(rows_, -1);
}

void SelectBackupDialog::showEvent(QShowEvent* event) {
  // Opened with the first item chosen and the list in focus, Enter starts it at once.
  rows_ = rowsSource_();
  // An empty list gets -1, so no row is selected.
  view_->SetRows(rows_, rows_.empty() ? -1 : 0);
  view_->list()->setFocus(Qt::OtherFocusReason);
  // Only with a parent is the dialog centred on it; without one, it keeps the position it would
  // have had.
  if (QWidget* owner = parentWidget()) {
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

void SelectBackupDialog::keyPressEvent(QKeyEvent* event) {
  // Enter that no button took (the list leaves it): "Start Selected". The buttons press
  // themselves on Enter.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    StartSelectedClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

void SelectBackupDialog::StartSelectedClicked() {
  const int row = view_->SelectedRow();
  if (row < 0) {
    ShowBox(this, BoxKind::Error, kNothingSelected);
    return;
  }
  // The selection is checked first, so with nothing selected the error box shows even while a run
  // is active.
  if (runActive_()) {
    ShowBox(this, BoxKind::Warning, kAlreadyRunning);
    return;
  }
  // A row past the end of rows_ starts nothing and shows no box.
  if (static_cast<std::size_t>(row) >= rows_.size()) return;
  const std::string source = rows_[static_cast<std::size_t>(row)].Source();
  const std::string target = rows_[static_cast<std::size_t>(row)].Target();
  // The dialog stays open; the run's SaveBackupTimes refreshes its rows.
  if (start_) start_(source, source, target);
}

}  // namespace vw::app
