/*
 * Draws a caption on a transparent widget: first an optional shadow copy, shifted by the shadow
 * offset and drawn in the shadow font and colour, then the caption itself in the hover or normal
 * colour. Both go through drawCaption, which either lays the text out in the widget rectangle or
 * turns it about the centre. Setters store the value and repaint; those that change the text's
 * extent (caption, angle, wrap) also call updateGeometry so layouts ask sizeHint again. A click is
 * a left press followed by a left release inside the widget, or Space, Return or Enter while the
 * label has focus.
 */
#include "styled_label.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vw::controls {

StyledLabel::StyledLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  // The shadow font is copied from the widget's font once, here; a later setFont does not change
  // it.
  fontShadow_.font = font();
}

void StyledLabel::setCaption(const QString& caption) {
  caption_ = caption;
  setAccessibleName(caption);
  updateGeometry();
  update();
}
void StyledLabel::setFontColor(const QColor& color) {
  fontColor_ = color;
  update();
}
void StyledLabel::setColorMouse(const QColor& color) {
  colorMouse_ = color;
  update();
}
void StyledLabel::setShadow(bool shadow) {
  shadow_ = shadow;
  update();
}
void StyledLabel::setShadowOffset(int offset) {
  shadowOffset_ = offset;
  update();
}
void StyledLabel::setFontShadow(const FontAndColor& font) {
  fontShadow_ = font;
  update();
}
void StyledLabel::setAngle(int degrees) {
  // C++ % keeps the sign, so -450 becomes -90 and 720 becomes 0; any nonzero result takes the
  // rotated path in sizeHint and drawCaption.
  angle_ = degrees % 360;
  updateGeometry();
  update();
}
void StyledLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}
void StyledLabel::setWordWrap(bool wrap) {
  wordWrap_ = wrap;
  updateGeometry();
  update();
}

QSize StyledLabel::sizeHint() const {
  // Flags 0 measure the text without wrapping, so the hint ignores wordWrap_.
  QSize size = fontMetrics().size(0, caption_);
  if (angle_ != 0) {  // room for the text turned any way
    // The diagonal bounds the text at any angle: a 100×20 text gives hypot ≈ 101.98, truncated to
    // 101, plus 1 makes a 102×102 square.
    const int side = static_cast<int>(std::hypot(size.width(), size.height())) + 1;
    size = QSize(side, side);
  }
  // The shadow copy moves by the offset on both axes, so its absolute value widens both sides; the
  // default -2 adds 2×2.
  if (shadow_) size += QSize(std::abs(shadowOffset_), std::abs(shadowOffset_));
  return size;
}

void StyledLabel::drawCaption(QPainter& painter, const QPoint& offset, const QColor& color) const {
  painter.save();
  painter.setPen(color);
  if (angle_ == 0) {
    // Alignment and wrap apply only to unrotated text; the rotated branch always centres a single
    // block.
    int flags = int(alignment_);
    if (wordWrap_) flags |= Qt::TextWordWrap;
    painter.drawText(rect().translated(offset), flags, caption_);
  } else {
    // Turned about the centre, counter-clockwise for positive angles.
    painter.translate(QPointF(rect().center()) + offset);
    painter.rotate(-angle_);
    const QSize text = painter.fontMetrics().size(0, caption_);
    // The rectangle is centred on the origin, which the translate above put at the widget centre
    // plus the offset.
    painter.drawText(QRect(-text.width() / 2, -text.height() / 2, text.width(), text.height()),
                     Qt::AlignCenter, caption_);
  }
  // Undoes the pen, translate and rotate, so the caption drawn after the shadow starts from an
  // untransformed painter.
  painter.restore();
}

void StyledLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // The shadow is painted first so the caption covers it.
  if (shadow_) {
    painter.setFont(fontShadow_.font);
    drawCaption(painter, QPoint(shadowOffset_, shadowOffset_), fontShadow_.color);
  }
  // Switches back from the shadow font, which the painter may still hold.
  painter.setFont(font());
  drawCaption(painter, QPoint(), currentTextColor());
  if (hasFocus()) {
    painter.setPen(QPen(currentTextColor(), 1, Qt::DotLine));
    // The frame follows the unwrapped text as aligned in the rect, then is clipped to the widget's
    // last pixel row and column so it stays visible.
    const QRect text = painter.fontMetrics().boundingRect(rect(), int(alignment_), caption_);
    painter.drawRect(text.adjusted(-1, 0, 0, -1) & rect().adjusted(0, 0, -1, -1));
  }
}

void StyledLabel::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  emit mouseEnter();
  QWidget::enterEvent(event);
}

void StyledLabel::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  emit mouseLeave();
  QWidget::leaveEvent(event);
}

void StyledLabel::mousePressEvent(QMouseEvent* event) {
  // Only the left button arms a click; other buttons leave pressed_ unchanged.
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void StyledLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The keypad modifier is masked out so the keypad Enter counts; Shift+Space and other
  // combinations go to the base handler.
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Auto-repeats are consumed without a click, so holding the key clicks once.
    if (!event->isAutoRepeat()) emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void StyledLabel::focusInEvent(QFocusEvent* event) {
  // Repaints to show or hide the dotted focus frame.
  update();
  QWidget::focusInEvent(event);
}

void StyledLabel::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void StyledLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the rect cancels, so dragging off before letting go does not click; pressed_
  // is cleared on every left release, so a release without a press here never clicks.
  const bool click =
      event->button() == Qt::LeftButton && pressed_ && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  if (click) emit clicked();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace vw::controls
