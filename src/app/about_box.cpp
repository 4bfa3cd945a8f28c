/*
 * Builds the fixed-size about dialog: a logo with a text fallback, a revision label, a link-styled
 * label and two buttons placed at absolute positions. The revision label is filled from the file
 * version each time the dialog is shown. The link label opens the product page through the
 * injected desktop actions, and the update button opens the update window only once one has been
 * handed in.
 */
#include "app/about_box.h"

#include <QLabel>
#include <QPixmap>

#include "app/app_context.h"
#include "app/message_boxes.h"
#include "app/update_window.h"
#include "gradient_button.h"
#include "styled_label.h"
#include "update/update_settings.h"
#include "vaultwick/version.h"

namespace vw::app {
using controls::GradientButton;
using controls::StyledLabel;

namespace {

// Works on a copy, so the dialog's own font keeps its size; only the returned font gets the pixel
// size.
QFont PixelFont(const QFont& base, int pixels) {
  QFont font = base;
  font.setPixelSize(pixels);
  return font;
}

// The button is parented to `parent`, which owns and deletes it; the caller only sets up its
// signal.
GradientButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                           const QRect& geometry) {
  auto* button = new GradientButton(parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setCaption(QString::fromUtf8(caption));
  button->setElliptic(true);
  button->setCornerRadius(5);
  button->setBorderWidth(2);
  button->setGeometry(geometry);
  return button;
}

}  // namespace

AboutBox::AboutBox(QWidget* owner, UpdateWindow* updateWindow)
    : QDialog(owner), updateWindow_(updateWindow) {
  setObjectName(QStringLiteral("Tfabout"));
  setWindowTitle(QString::fromUtf8(kAboutCaption));
  // Every child geometry below is an absolute rectangle inside this 380 by 135 area, so resizing
  // the dialog would need all of them moved.
  setFixedSize(380, 135);
  setFont(PixelFont(font(), 13));
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);

  logo_ = new QLabel(this);
  logo_->setObjectName(QStringLiteral("Image1"));
  logo_->setGeometry(8, 4, 364, 63);
  logo_->setAlignment(Qt::AlignCenter);
  logo_->setAttribute(Qt::WA_TranslucentBackground);
  // The pixmap is requested at the label's 364 by 63 size; a null result (no logo resource) leaves
  // the product name as 32-pixel text instead.
  const QPixmap picture = LogoPixmap(logo_->size());
  if (picture.isNull()) {
    logo_->setText(QStringLiteral("Vaultwick"));
    logo_->setFont(PixelFont(font(), 32));
  } else {
    logo_->setPixmap(picture);
  }

  revision_ = new StyledLabel(this);
  revision_->setObjectName(QStringLiteral("Lumo_label1"));
  revision_->setCaption(QStringLiteral("Revision info"));
  revision_->setGeometry(8, 68, 364, 16);

  // Looks and acts like a link: the link colour, underlined, a pointing hand, and it takes
  // the keyboard focus (Space or Enter opens it). The address is a build-time setting.
  link_ = new StyledLabel(this);
  link_->setObjectName(QStringLiteral("Lumo_label2"));
  QFont linkFont = PixelFont(font(), 16);
  linkFont.setUnderline(true);
  link_->setFont(linkFont);
  link_->setFontColor(palette().color(QPalette::Link));
  link_->setCaption(QString::fromUtf8(build::kProductUrl));
  link_->setGeometry(8, 84, 364, 20);
  link_->setCursor(Qt::PointingHandCursor);
  link_->setFocusPolicy(Qt::StrongFocus);
  connect(link_, &StyledLabel::clicked, this, &AboutBox::OpenProductPage);

  close_ = MakeButton(this, "Lumo_grbutton1", "&Close", QRect(8, 106, 85, 24));
  connect(close_, &GradientButton::clicked, this, &QDialog::accept);
  checkForUpdate_ =
      MakeButton(this, "Lumo_grbutton2", "Check for &Update", QRect(233, 106, 139, 24));
  connect(checkForUpdate_, &GradientButton::clicked, this, &AboutBox::CheckForUpdate);
}

// The caption is set before the base showEvent runs, so the first paint already shows the current
// revision rather than the placeholder text.
void AboutBox::showEvent(QShowEvent* event) {
  VersionRecord version;
  GetFileVersion(version);
  revision_->setCaption(QString::fromStdString(RevisionText(version)));
  QDialog::showEvent(event);
}

// An unset openUrl short-circuits to false, so both a missing action and a refused open end in the
// same error box.
void AboutBox::OpenProductPage() {
  const bool opened =
      desktop_.openUrl && desktop_.openUrl(QUrl(QString::fromUtf8(build::kProductUrl)));
  if (!opened) ShowBox(this, BoxKind::Error, QString::fromUtf8(kFailedToOpenBrowser));
}

// With no update window handed in yet, the button does nothing.
void AboutBox::CheckForUpdate() {
  if (updateWindow_ != nullptr) updateWindow_->ShowModal();
}

}  // namespace vw::app
