#pragma once
// Small builders the settings window and the two dialogs share: a named gradient button, the
// gradient strip at the foot of a page, a white window background, and the screen size.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <initializer_list>
#include <optional>

class QWidget;

namespace vw::controls {
class TLumo_gradient;
class TLumo_grbutton;
}  // namespace vw::controls

namespace vw::app {

// A button of at least 75 by 22 pixels; `face` replaces the default face colour.
controls::TLumo_grbutton* MakeButton(QWidget* parent, const char* name, const char* caption,
                                     std::optional<QColor> face = std::nullopt);
// The 17-pixel strip at the bottom of a page: window colour to active-caption colour.
controls::TLumo_gradient* MakeFootStrip(QWidget* parent);
void UseWhiteBackground(QWidget* widget);
// The keyboard's Tab order runs through `widgets` in this order.
void SetTabOrder(std::initializer_list<QWidget*> widgets);
// The primary screen's size; 0 by 0 when there is no screen.
QSize ScreenSize();
// Where a window of `size` stands centred over `parent` (over the screen without a parent),
// kept on the screen's free area.
QPoint PlaceOver(const QWidget* parent, const QSize& size);

}  // namespace vw::app
