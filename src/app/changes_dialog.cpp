/*
 * A modal dialog that lists review lines as read-only, unwrapped text and reports which button
 * ended it. The Continue and Cancel Backup buttons set continue_ before closing, showEvent clears
 * it on each opening, and ShowChanges turns it into a ChangesAnswer after exec() returns. The
 * constructor restores its place and size from the settings store, and the destructor writes them
 * back.
 */
#include "app/changes_dialog.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include "app/settings_widgets.h"
#include "controls/control_style.h"
#include "controls/gradient_button.h"
#include "controls/log_memo.h"

namespace vw::app {
using controls::ConfirmColor;
using controls::GradientButton;
using controls::LogMemo;
using controls::RemoveColor;

namespace {
// The designed size is used only when it is not below the minimum: here the width becomes 600 (the
// minimum) and the height 323 (the designed value).
constexpr int kDesignedWidth = 584;
constexpr int kDesignedHeight = 323;
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 300;
}  // namespace

ChangesDialog::ChangesDialog(SettingsStore& store, QWidget* parent)
    : QDialog(parent), store_(store), memo_(new LogMemo(this)) {
  setObjectName("Tf_changes");
  setWindowTitle("Change(s)");
  setModal(true);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(std::max(kDesignedWidth, kMinimumWidth), std::max(kDesignedHeight, kMinimumHeight));

  memo_->setObjectName("Memo1");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* proceed = MakeButton(this, "Lumo_grbutton3", "Continue", ConfirmColor());
  auto* cancel = MakeButton(this, "Lumo_grbutton1", "Cancel Backup", RemoveColor());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(proceed);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(memo_, 1);
  layout->addLayout(buttons);

  // continue_ is set before accept() and reject(), so exec() in ShowChanges returns with the
  // answer already settled.
  connect(proceed, &GradientButton::clicked, this, [this] {
    continue_ = true;
    accept();
  });
  connect(cancel, &GradientButton::clicked, this, [this] {
    continue_ = false;
    reject();
  });

  // Until the user has placed it, the dialog opens over the main window.
  const QPoint over = PlaceOver(parentWidget(), size());
  const WindowRect designed{over.x(), over.y(), width(), height()};
  const WindowRect stored = store_.ReadChangesDialogGeometry(designed);
  const QRect kept =
      KeptOnScreen(QRect(stored.left, stored.top, stored.width, stored.height), minimumSize());
  move(kept.topLeft());
  resize(kept.size());
}

// The write's result is deliberately discarded with a void cast.
ChangesDialog::~ChangesDialog() {
  // Written as the dialog goes; a refused write loses only its place, not worth a box while
  // the program ends.
  (void)store_.WriteChangesDialogGeometry({x(), y(), width(), height()});
}

// Scrolling to the top after replacing the text keeps the first line in view even if an earlier
// showing was scrolled down. exec() blocks until a button or the close box ends the dialog.
ChangesAnswer ChangesDialog::ShowChanges(const std::vector<std::string>& lines) {
  QStringList text;
  text.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) text.push_back(QString::fromStdString(line));
  memo_->setPlainText(text.join('\n'));
  memo_->ScrollToTop();
  exec();
  return continue_ ? ChangesAnswer::Continue : ChangesAnswer::CancelBackup;
}

// Resetting on every show means Escape, the close box or any other reject path answers
// CancelBackup.
void ChangesDialog::showEvent(QShowEvent* event) {
  continue_ = false;  // only "Continue" sets it
  QDialog::showEvent(event);
}

}  // namespace vw::app
