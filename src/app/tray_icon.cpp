/*
 * Wraps a QSystemTrayIcon that is made only the first time the icon is to show; picture, hint and
 * menu are kept here, so they can be set before it exists. Changed works out from the wanted
 * visibility, the availability probe and the picture whether the icon shows, and a one-second
 * timer calls it when availability flips. Minimize and Restore hide and show the owning window
 * through hidden_, which only Minimize sets, and only where a notification area exists.
 */
#include "app/tray_icon.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace vw::app {

TrayIcon::TrayIcon(QWidget* owner) : QObject(owner), owner_(owner) {
  setObjectName("Lumo_trayicon1");
  // The default probes ask Qt; SetAvailability and SetMessageSupport replace them.
  available_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  messages_ = [] { return QSystemTrayIcon::supportsMessages(); };
  wasAvailable_ = Available();
  // Only a change in availability reaches Changed; a steady answer does nothing beyond the probe.
  connect(&checkTimer_, &QTimer::timeout, this, [this] {
    const bool available = Available();
    if (available == wasAvailable_) return;
    wasAvailable_ = available;
    Changed();
  });
  checkTimer_.start(kTrayCheckMs);
  Changed();
}

TrayIcon::~TrayIcon() {
  checkTimer_.stop();
  if (icon_) icon_->hide();
}

void TrayIcon::SetAvailability(std::function<bool()> available) {
  available_ = std::move(available);
  wasAvailable_ = Available();
  Changed();
}

bool TrayIcon::Available() const {
  // An empty probe counts as no notification area.
  return available_ && available_();
}

QSystemTrayIcon* TrayIcon::EnsureIcon() {
  if (icon_) return icon_;
  icon_ = new QSystemTrayIcon(this);
  icon_->setObjectName("Lumo_trayicon1Icon");
  icon_->setIcon(Picture());
  icon_->setToolTip(hint_);
  // A menu set before the icon existed is attached here.
  if (menu_) icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) emit clicked();
  });
  return icon_;
}

QIcon TrayIcon::Picture() const {
  return iconImage_.isNull() ? QApplication::windowIcon() : iconImage_;
}

void TrayIcon::setIcon(const QIcon& icon) {
  iconImage_ = icon;
  if (icon_) icon_->setIcon(Picture());
  Changed();
}

void TrayIcon::setHint(const QString& hint) {
  // Characters, not UTF-16 units: a pair is never split.
  const auto codePoints = hint.toUcs4();
  // A 130-character hint keeps its first 127 characters; one of 127 or fewer is kept as given.
  hint_ = codePoints.size() > kHintMaxChars
              ? QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                                  kHintMaxChars)
              : hint;
  if (icon_) icon_->setToolTip(hint_);
}

void TrayIcon::setPopupMenu(QMenu* menu) {
  menu_ = menu;
  if (icon_) icon_->setContextMenu(menu);
}

void TrayIcon::setVisible(bool visible) {
  visible_ = visible;
  Changed();
}

void TrayIcon::Changed() {
  // Without a picture the notification area would refuse the icon (with a warning).
  const bool show = visible_ && Available() && !Picture().isNull();
  if (show) {
    EnsureIcon()->show();
  } else if (icon_) {
    icon_->hide();
  }
}

void TrayIcon::Minimize() {
  visible_ = true;  // AutoShowIcon
  Changed();
  // Without an area the window is left to minimize normally, and hidden_ keeps it from being
  // hidden twice.
  if (!Available() || hidden_) return;
  hidden_ = true;
  owner_->hide();
}

void TrayIcon::Restore() {
  if (hidden_) {
    hidden_ = false;
    owner_->show();
  }
  // The icon stays: the schedule's status and menu remain at hand while the window shows.
}

bool TrayIcon::ShowNotice(const QString& title, const QString& text) {
  lastNotice_ = text;
  // The text is recorded before these checks, so LastNotice holds it even when no message could be
  // shown.
  if (!icon_ || !icon_->isVisible() || !messages_ || !messages_()) return false;
  icon_->showMessage(title, text, QSystemTrayIcon::Warning);
  return true;
}

}  // namespace vw::app
