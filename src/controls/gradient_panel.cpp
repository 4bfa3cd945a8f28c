/*
 * Implements the gradient panel: setters store the value and repaint, and paintEvent fills the
 * outline-clipped area by the gradient rule. A 100 ms timer, running only while auto-hide is on,
 * polls the cursor, and the panel paints nothing while the pointer is away from it.
 */
#include "gradient_panel.h"

#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QTimer>

namespace vw::controls {

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {
  // Parented to the panel so it is deleted with it; it is created stopped and is started only by
  // setAutoHide(true).
  autoHideTimer_ = new QTimer(this);
  autoHideTimer_->setInterval(100);
  connect(autoHideTimer_, &QTimer::timeout, this, &GradientPanel::checkMouse);
}

QColor GradientPanel::colorStart() const {
  // Read from the palette at each call, so an unset start colour follows palette changes.
  return colorStart_.value_or(palette().color(QPalette::Window));
}
void GradientPanel::setColorStart(const QColor& color) {
  colorStart_ = color;
  update();
}
void GradientPanel::setColorEnd(const QColor& color) {
  colorEnd_ = color;
  update();
}
void GradientPanel::setGradientStyle(GradientStyle style) {
  gradientStyle_ = style;
  update();
}
void GradientPanel::setElliptic(bool elliptic) {
  elliptic_ = elliptic;
  update();
}
void GradientPanel::setEllipticRadius(int radius) {
  ellipticRadius_ = std::max(0, radius);
  update();
}

void GradientPanel::setAutoHide(bool autoHide) {
  autoHide_ = autoHide;
  if (autoHide_) {
    autoHideTimer_->start();
    // Checks at once, so the panel shows the right state before the first tick.
    checkMouse();
  } else {
    autoHideTimer_->stop();
  }
  update();
}

void GradientPanel::checkMouse() {
  // Polls the cursor position rather than relying on the enter and leave events, and repaints only
  // when being over the panel or not changes.
  const bool over = rect().contains(mapFromGlobal(QCursor::pos()));
  if (over == mouseOver_) return;
  mouseOver_ = over;
  update();
}

void GradientPanel::paintEvent(QPaintEvent*) {
  // While hidden, nothing is painted, but the panel still takes its place in the layout.
  if (autoHide_ && !mouseOver_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipPath(ControlOutline(QRectF(rect()), elliptic_, ellipticRadius_));
  PaintGradient(painter, rect(), gradientStyle_, colorStart(), colorEnd_);
}

void GradientPanel::enterEvent(QEnterEvent* event) {
  emit mouseEnter();
  QWidget::enterEvent(event);
}

void GradientPanel::leaveEvent(QEvent* event) {
  emit mouseLeave();
  QWidget::leaveEvent(event);
}

}  // namespace vw::controls
