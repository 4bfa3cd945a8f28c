/*
 * Builds small shared pieces of the settings windows: buttons and foot strips with fixed heights,
 * a filled white background, a Tab chain, and window placement held inside a screen's free area.
 * PlaceOver and KeptOnScreen clamp the same way: the right or bottom edge is first pulled back to
 * the area's edge, then the left or top edge wins if the window is still too large.
 * OpenFolderOnDesktop uses the Windows shell on Windows and Qt's desktop services elsewhere, and
 * returns false when nothing could take the folder.
 */
#include "app/settings_widgets.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
#include <QDir>
#include <string>
#endif
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include "controls/control_style.h"
#include "controls/gradient_button.h"
#include "controls/gradient_panel.h"

namespace vw::app {
using controls::ClActiveCaption;
using controls::ClWindow;
using controls::GradientButton;
using controls::GradientPanel;
using controls::gsHorizontal;

GradientButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                           std::optional<QColor> face) {
  auto* button = new GradientButton(parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setCaption(QString::fromUtf8(caption));
  if (face) button->setColor(*face);
  button->setFixedHeight(22);
  // The width is the larger of 75 and what the caption needs, so a long caption widens the button
  // while short ones share the 75-pixel minimum.
  button->setMinimumWidth(std::max(75, button->sizeHint().width()));
  return button;
}

GradientPanel* MakeFootStrip(QWidget* parent) {
  auto* strip = new GradientPanel(parent);
  strip->setGradientStyle(gsHorizontal);
  strip->setColorStart(ClWindow());
  strip->setColorEnd(ClActiveCaption());
  strip->setFixedHeight(17);
  return strip;
}

void UseWhiteBackground(QWidget* widget) {
  QPalette look = widget->palette();
  look.setColor(QPalette::Window, Qt::white);
  widget->setPalette(look);
  // Without auto-fill a child widget does not paint its palette's Window colour behind its
  // content, so the white would not show.
  widget->setAutoFillBackground(true);
}

void SetTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  // Null entries are skipped without breaking the chain: {a, nullptr, b} links a straight to b.
  for (QWidget* widget : widgets) {
    if (previous && widget) QWidget::setTabOrder(previous, widget);
    if (widget) previous = widget;
  }
}

QPoint PlaceOver(const QWidget* parent, const QSize& size) {
  // Without a screen the area becomes the window's own rectangle at the origin, and the clamping
  // below then puts the window at 0,0.
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
  const QPoint centre = parent ? parent->geometry().center() : area.center();
  QRect placed(QPoint(0, 0), size);
  placed.moveCenter(centre);
  // Kept on the screen: the left and top edges win when the window is larger than the area.
  placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - size.width())));
  placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - size.height())));
  return placed.topLeft();
}

QRect KeptOnScreen(const QRect& wanted, const QSize& minimum) {
  // The screen is chosen by the wanted rectangle's centre, so a place on a screen that is no
  // longer there falls back to the primary screen.
  const QScreen* screen = QGuiApplication::screenAt(wanted.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return wanted;
  const QRect area = screen->availableGeometry();
  // Shrunk to the area first, then grown back to `minimum`, so the minimum wins over a smaller
  // area; 2000 by 900 on a 1920 by 1040 area with a 600 by 400 minimum becomes 1920 by 900.
  const QSize size = wanted.size().boundedTo(area.size()).expandedTo(minimum);
  const int left = std::max(area.left(), std::min(wanted.left(), area.right() + 1 - size.width()));
  const int top = std::max(area.top(), std::min(wanted.top(), area.bottom() + 1 - size.height()));
  return {QPoint(left, top), size};
}

bool OpenFolderOnDesktop(const QString& folder) {
#ifdef _WIN32
  // The shell's "explore" verb: the folder in a file manager window (above 32 is success).
  const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"explore", path.c_str(), nullptr,
                                                   nullptr, SW_SHOWNORMAL)) > 32;
#else
  // Qt hands a folder to the launcher the desktop names or to xdg-open; without either it
  // only warns on the terminal, which nobody at the window sees.
  if (qEnvironmentVariableIsEmpty("DESKTOP_LAUNCH") &&
      QStandardPaths::findExecutable("xdg-open").isEmpty())
    return false;
  // The local path becomes a file URL so it is opened as a folder and not as a web address.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
#endif
}

}  // namespace vw::app
