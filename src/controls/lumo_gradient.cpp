/*
 * Paints a gradient panel clipped to a rectangular or elliptic outline, with an auto-hide mode in
 * which nothing is painted unless the cursor is over the widget. A 100 ms timer polls the cursor
 * through checkMouse, which repaints only when the over/not-over state flips, and paintEvent reads
 * that state. Each setter stores its value and calls update.
 */
#include "lumo_gradient.h"

#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QTimer>

namespace vw::controls {

TLumo_gradient::TLumo_gradient(QWidget* parent) : QWidget(parent) {
  autoHideTimer_ = new QTimer(this);
  autoHideTimer_->setInterval(100);
  connect(autoHideTimer_, &QTimer::timeout, this, &TLumo_gradient::checkMouse);
}

QColor TLumo_gradient::colorStart() const {
  // Until setColorStart is called, the palette's Window colour is the start colour.
  return colorStart_.value_or(palette().color(QPalette::Window));
}
void TLumo_gradient::setColorStart(const QColor& color) {
  colorStart_ = color;
  update();
}
void TLumo_gradient::setColorEnd(const QColor& color) {
  colorEnd_ = color;
  update();
}
void TLumo_gradient::setGradientStyle(GradientStyle style) {
  gradientStyle_ = style;
  update();
}
void TLumo_gradient::setElliptic(bool elliptic) {
  elliptic_ = elliptic;
  update();
}
void TLumo_gradient::setEllipticRadius(int radius) {
  ellipticRadius_ = std::max(0, radius);
  update();
}

void TLumo_gradient::setAutoHide(bool autoHide) {
  autoHide_ = autoHide;
  if (autoHide_) {
    autoHideTimer_->start();
    // Checks at once, so the first paint reflects the cursor now instead of up to one timer
    // interval later.
    checkMouse();
  } else {
    autoHideTimer_->stop();
  }
  update();
}

void TLumo_gradient::checkMouse() {
  const bool over = rect().contains(mapFromGlobal(QCursor::pos()));
  // Repaints only on a change, so the timer's ten calls a second cost nothing while the cursor
  // stays put.
  if (over == mouseOver_) return;
  mouseOver_ = over;
  update();
}

void TLumo_gradient::paintEvent(QPaintEvent*) {
  // Hidden means no painting at all, not even the clip or gradient.
  if (autoHide_ && !mouseOver_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipPath(ControlOutline(QRectF(rect()), elliptic_, ellipticRadius_));
  PaintGradient(painter, rect(), gradientStyle_, colorStart(), colorEnd_);
}

void TLumo_gradient::enterEvent(QEnterEvent* event) {
  emit mouseEnter();
  QWidget::enterEvent(event);
}

void TLumo_gradient::leaveEvent(QEvent* event) {
  emit mouseLeave();
  QWidget::leaveEvent(event);
}

}  // namespace vw::controls
