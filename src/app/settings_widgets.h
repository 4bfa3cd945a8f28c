#pragma once
// Small builders the settings window and the two dialogs share: a named gradient button, the
// gradient strip at the foot of a page, a white window background, and a window's place on
// the screen.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <optional>

class QWidget;

namespace vw::controls {
class GradientPanel;
class GradientButton;
}  // namespace vw::controls

namespace vw::app {

// A button of at least 75 by 22 pixels; `face` replaces the default face colour.
controls::GradientButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                                     std::optional<QColor> face = std::nullopt);
// The 17-pixel strip at the bottom of a page: window colour to active-caption colour.
controls::GradientPanel* MakeFootStrip(QWidget* parent);
void UseWhiteBackground(QWidget* widget);
// The keyboard's Tab order runs through `widgets` in this order.
void SetTabOrder(std::initializer_list<QWidget*> widgets);
// Where a window of `size` stands centred over `parent` (over the screen without a parent),
// kept on the screen's free area.
QPoint PlaceOver(const QWidget* parent, const QSize& size);
// A restored window's place and size kept on the free area of the screen it stands on (the
// primary one when none): the size shrinks to that area, never below `minimum`, and the left
// and top edges win when it still does not fit.
QRect KeptOnScreen(const QRect& wanted, const QSize& minimum);
// Shows `folder` in the desktop's file manager; false when it could not be handed to one
// (no launcher found: the caller then shows the path itself).
bool OpenFolderOnDesktop(const QString& folder);

}  // namespace vw::app
