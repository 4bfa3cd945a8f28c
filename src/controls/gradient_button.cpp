/*
 * Implements the gradient button's setters, painting and input handling. The repainting setters go
 * through assign, which repaints only on a real change. faceColor picks the face colour from the
 * enabled, pressed and hover state, and paintEvent draws in a fixed order: the clipped gradient
 * face, then the lamp and caption inside the border, then the border, then the focus frame. Mouse
 * press, move and release keep pressed_ and pressedInside_ so that clicked fires only on a left
 * release inside the button; Space, Enter and the caption's mnemonic emit clicked directly, and a
 * change of the enabled state drops any press.
 */
#include "gradient_button.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace vw::controls {

// The face colour starts at the current system button face; the other colours come from the member
// initialisers.
GradientButton::GradientButton(QWidget* parent) : QWidget(parent), color_(ClBtnFace()) {
  // Unlike its model, the button takes the focus, so the keyboard reaches every command.
  setFocusPolicy(Qt::StrongFocus);
  // Makes Qt send hover enter and leave events; hovered_, set from them, drives the hover colour
  // and font.
  setAttribute(Qt::WA_Hover);
}

// Stores the value and repaints only if it differs, so setting the same value again causes no
// repaint.
template <typename T>
void GradientButton::assign(T& field, const T& value) {
  if (field == value) return;
  field = value;
  update();
}

// Keeps the accessible name and the mnemonic in step with the caption: the old shortcut is
// released before the new one is grabbed, so the previous Alt key stops working, and a caption
// with no mnemonic mark leaves shortcutId_ at 0. updateGeometry follows because sizeHint depends
// on the caption.
void GradientButton::setCaption(const QString& caption) {
  assign(caption_, caption);
  setAccessibleName(CaptionText(caption));
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
  shortcutId_ = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
  updateGeometry();
}
void GradientButton::setShowCaption(bool show) {
  assign(showCaption_, show);
}
void GradientButton::setFontColor(const QColor& color) {
  assign(fontColor_, color);
}
void GradientButton::setColor(const QColor& color) {
  assign(color_, color);
}
void GradientButton::setGradientEnd(const QColor& color) {
  assign(gradientEnd_, color);
}
void GradientButton::setGradientStyle(GradientStyle style) {
  assign(gradientStyle_, style);
}
void GradientButton::setGradinetFlip(bool flip) {
  assign(gradinetFlip_, flip);
}
void GradientButton::setColorOver(const QColor& color) {
  assign(colorOver_, color);
}
// Until setFontMouseOver is called, falls back to the widget's font and fontColor_ as they are at
// call time.
FontAndColor GradientButton::fontMouseOver() const {
  return fontMouseOver_.value_or(FontAndColor{font(), fontColor_});
}
void GradientButton::setFontMouseOver(const FontAndColor& font) {
  // No equality check here, so each call repaints.
  fontMouseOver_ = font;
  update();
}
void GradientButton::setColorDown(const QColor& color) {
  assign(colorDown_, color);
}
void GradientButton::setColorDisabled(const QColor& color) {
  assign(colorDisabled_, color);
}
void GradientButton::setBorderWidth(int width) {
  // Negative widths, radii and lamp heights are stored as 0, which turns the border, the rounding
  // or the lamp off.
  assign(borderWidth_, std::max(0, width));
}
void GradientButton::setColorBorder(const QColor& color) {
  assign(colorBorder_, color);
}
void GradientButton::setElliptic(bool elliptic) {
  assign(elliptic_, elliptic);
}
void GradientButton::setCornerRadius(int radius) {
  assign(cornerRadius_, std::max(0, radius));
}
void GradientButton::setAlignment(Qt::Alignment horizontal) {
  // Only the horizontal flags are kept; paintEvent ORs them with the vertical ones from
  // setVerticalAlignment.
  assign(alignment_, horizontal & Qt::AlignHorizontal_Mask);
}
void GradientButton::setVerticalAlignment(Qt::Alignment vertical) {
  assign(verticalAlignment_, vertical & Qt::AlignVertical_Mask);
}
void GradientButton::setWordWrap(bool wrap) {
  assign(wordWrap_, wrap);
}
void GradientButton::setLedExists(bool exists) {
  assign(ledExists_, exists);
}
void GradientButton::setLedState(bool on) {
  assign(ledState_, on);
}
void GradientButton::setLedStyle(LedStyle style) {
  assign(ledStyle_, style);
}
void GradientButton::setLedPosition(LedPosition position) {
  assign(ledPosition_, position);
}
void GradientButton::setLedColorOn(const QColor& color) {
  assign(ledColorOn_, color);
}
void GradientButton::setLedColorOff(const QColor& color) {
  assign(ledColorOff_, color);
}
void GradientButton::setLedHeight(int height) {
  assign(ledHeight_, std::max(0, height));
}
void GradientButton::setLedChangeOnClick(bool change) {
  // Changes behaviour only, not the look, so no repaint.
  ledChangeOnClick_ = change;
}

// The order of the tests is the priority: disabled over pressed, pressed over hover, hover over
// normal.
QColor GradientButton::faceColor() const {
  if (!isEnabled()) return colorDisabled_;
  if (isDown()) return colorDown_;
  if (hovered_) return colorOver_;
  return color_;
}

// The caption's size, measured with mnemonic marks hidden as drawn, plus 8 pixels of horizontal
// and 4 of vertical padding on each side, but at least 75 x 25: a 40 x 14 caption gives 75 x 25,
// an 80 x 20 caption gives 96 x 28.
QSize GradientButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, caption_);
  return QSize(std::max(75, text.width() + 16), std::max(25, text.height() + 8));
}

void GradientButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The same outline clips the face and, inset by half the border width, carries the border.
  const QPainterPath outline = ControlOutline(QRectF(rect()), elliptic_, cornerRadius_);

  // Face: the gradient cut to the outline.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipPath(outline);
  QColor start = faceColor();
  QColor end = gradientEnd_;
  // The flip swaps the state colour and gradientEnd_, so the state colour appears at the
  // gradient's far end.
  if (gradinetFlip_) std::swap(start, end);
  PaintGradient(painter, rect(), gradientStyle_, start, end);
  painter.restore();

  // Caption (and lamp) inside the border.
  QRect textArea =
      rect().adjusted(borderWidth_ + 2, borderWidth_ + 1, -borderWidth_ - 2, -borderWidth_ - 1);
  // The lamp takes its place from textArea first and narrows it, so the caption is laid out beside
  // the lamp.
  if (ledExists_) paintLed(painter, textArea);
  if (showCaption_ && !caption_.isEmpty()) {
    // The hover font applies only while enabled; a disabled button keeps its normal font even
    // under the pointer.
    const FontAndColor look =
        hovered_ && isEnabled() ? fontMouseOver() : FontAndColor{font(), fontColor_};
    painter.setFont(look.font);
    painter.setPen(look.color);
    int flags = int(alignment_ | verticalAlignment_) | Qt::TextShowMnemonic;
    if (wordWrap_) flags |= Qt::TextWordWrap;
    painter.drawText(textArea, flags, caption_);
  }

  // Border last, following the outline.
  if (borderWidth_ > 0) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The pen is centred on the path, so insetting by half the width keeps the whole stroke inside
    // the widget, and the radius shrinks by the same half so the stroke follows the face's curve:
    // width 3 and radius 5 give a path inset by 1.5 with radius 3.5, and a radius below the half
    // falls to 0.
    const qreal half = borderWidth_ / 2.0;
    painter.setPen(QPen(colorBorder_, borderWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ControlOutline(QRectF(rect()).adjusted(half, half, -half, -half), elliptic_,
                                    std::max<qreal>(0, cornerRadius_ - half)));
  }

  // The keyboard focus: a dotted frame inside the border, in the caption's colour.
  if (hasFocus()) {
    // Antialiasing is off so the 1-pixel dotted frame stays sharp; the extra -1 on the right and
    // bottom is there because drawRect with a 1-pixel pen covers one pixel past the rectangle's
    // right and bottom.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(fontColor_, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const int inset = borderWidth_ + 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
  }
}

// Draws a square lamp of ledHeight_, centred vertically in textArea, at its left or right end, and
// takes the lamp plus a 4-pixel gap out of textArea: with textArea starting at x 3 and a lamp of
// 8, the lamp spans 3 to 10 and the caption starts at 14. When the size is 0 or textArea is not
// wider than the lamp, nothing is drawn and textArea is left as is.
void GradientButton::paintLed(QPainter& painter, QRect& textArea) const {
  const int size = ledHeight_;
  if (size <= 0 || textArea.width() <= size) return;
  const int top = textArea.top() + (textArea.height() - size) / 2;
  QRect lamp;
  if (ledPosition_ == lpLeft) {
    lamp = QRect(textArea.left(), top, size, size);
    textArea.setLeft(lamp.right() + 4);
  } else {
    // right() is the last pixel, hence the +1 so that the lamp ends on it.
    lamp = QRect(textArea.right() - size + 1, top, size, size);
    textArea.setRight(lamp.left() - 4);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(ledState_ ? ledColorOn_ : ledColorOff_);
  if (ledStyle_ == lsEllipse)
    painter.drawEllipse(lamp);
  else
    painter.drawRect(lamp);
  painter.restore();
}

// The hover flag is set before the repaint and the signal, so a slot connected to mouseEnter
// already sees isHovered() true.
void GradientButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  emit mouseEnter();
  QWidget::enterEvent(event);
}

void GradientButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  emit mouseLeave();
  QWidget::leaveEvent(event);
}

void GradientButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  pressedInside_ = true;
  update();
}

// Only a change between inside and outside repaints, which switches the face between the pressed
// colour and the hover or normal one.
void GradientButton::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseMoveEvent(event);
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != pressedInside_) {
    pressedInside_ = inside;
    update();
  }
}

// The press is cleared before anything else, so the face is repainted unpressed even after a
// release outside, which cancels the click. A release inside first toggles the lamp when asked and
// then emits clicked, so slots see the new lamp state.
void GradientButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  const bool inside = rect().contains(event->position().toPoint());
  pressed_ = false;
  pressedInside_ = false;
  update();
  if (!inside) return;
  if (ledExists_ && ledChangeOnClick_) setLedState(!ledState_);
  emit clicked();
}

// Space, Return and keypad Enter click on key press when no modifier other than the keypad flag is
// held; auto-repeated presses are swallowed, so holding the key gives one click.
void GradientButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!event->isAutoRepeat()) emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Repaints on both focus changes so that the dotted focus frame appears and disappears.
void GradientButton::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void GradientButton::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

// Handles only this button's own mnemonic, and only while the button is enabled and visible. The
// focus moves to the button first, then clicked is emitted unless another widget holds the same
// key.
bool GradientButton::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (shortcut->shortcutId() != shortcutId_ || !isEnabled() || !isVisible())
      return QWidget::event(event);
    setFocus(Qt::ShortcutFocusReason);
    // Two buttons with one letter: the key moves between them, as Qt's own buttons do.
    if (!shortcut->isAmbiguous()) emit clicked();
    return true;
  }
  return QWidget::event(event);
}

void GradientButton::changeEvent(QEvent* event) {
  // Dropping the press here means re-enabling does not show a pressed face, and the later release
  // goes to QWidget instead of clicking.
  if (event->type() == QEvent::EnabledChange) {
    pressed_ = false;
    pressedInside_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace vw::controls
