#include "app/select_backup_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/message_boxes.h"
#include "app/settings_backup_list_view.h"
#include "app/settings_widgets.h"
#include "controls/lumo_grbutton.h"
#include "controls/lumo_listbox.h"
#include "controls/lumo_style.h"

namespace vw::app {
using controls::ConfirmColor;
using controls::TLumo_grbutton;

Tf_select_backup::Tf_select_backup(const Settings& settings, const RunState& state,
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

  connect(startButton, &TLumo_grbutton::clicked, this, &Tf_select_backup::StartSelectedClicked);
  connect(restore, &TLumo_grbutton::clicked, this, [this] {
    if (showRestore_) showRestore_();
  });
  connect(cancel, &TLumo_grbutton::clicked, this, &QDialog::reject);

  if (store_) {
    // A run may save on a worker thread: the rows are copied there, right after it wrote
    // them, and shown on the dialog's thread.
    store_->SetBackupTimesSavedHook([this] {
      std::vector<BackupItem> rows = rowsSource_();
      QMetaObject::invokeMethod(
          this,
          [this, rows = std::move(rows)]() mutable {
            if (isVisible()) ShowRows(std::move(rows));
          },
          Qt::AutoConnection);
    });
  }
}

Tf_select_backup::~Tf_select_backup() {
  if (store_) store_->SetBackupTimesSavedHook(nullptr);
}

void Tf_select_backup::SetRowsSource(std::function<std::vector<BackupItem>()> source) {
  if (source) rowsSource_ = std::move(source);
}

void Tf_select_backup::SetRunActive(std::function<bool()> active) {
  if (active) runActive_ = std::move(active);
}

void Tf_select_backup::ShowDialog() {
  show();
  raise();
  activateWindow();
}

void Tf_select_backup::UpdateContents() {
  ShowRows(rowsSource_());
}

void Tf_select_backup::ShowRows(std::vector<BackupItem> rows) {
  rows_ = std::move(rows);
  view_->SetRows(rows_, -1);
}

void Tf_select_backup::showEvent(QShowEvent* event) {
  // Opened with the first item chosen and the list in focus, Enter starts it at once.
  rows_ = rowsSource_();
  view_->SetRows(rows_, rows_.empty() ? -1 : 0);
  view_->list()->setFocus(Qt::OtherFocusReason);
  if (QWidget* owner = parentWidget()) {
    QRect frame = frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
  }
  QDialog::showEvent(event);
}

void Tf_select_backup::keyPressEvent(QKeyEvent* event) {
  // Enter that no button took (the list leaves it): "Start Selected". The buttons press
  // themselves on Enter.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    StartSelectedClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Tf_select_backup::StartSelectedClicked() {
  const int row = view_->SelectedRow();
  if (row < 0) {
    ShowBox(this, BoxKind::Error, kNothingSelected);
    return;
  }
  if (runActive_()) {
    ShowBox(this, BoxKind::Warning, kAlreadyRunning);
    return;
  }
  if (static_cast<std::size_t>(row) >= rows_.size()) return;
  const std::string source = rows_[static_cast<std::size_t>(row)].Source();
  const std::string target = rows_[static_cast<std::size_t>(row)].Target();
  // The dialog stays open; the run's SaveBackupTimes refreshes its rows.
  if (start_) start_(source, source, target);
}

}  // namespace vw::app
