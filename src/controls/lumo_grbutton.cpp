/*
 * Painted push button with a gradient face, an optional border, a caption with a mnemonic shortcut
 * and an optional lamp beside the caption. Most setters go through assign, which repaints only
 * when the value changes. faceColor picks the face colour by state, and paintEvent draws face,
 * lamp, caption, border and focus frame in that order. A mouse release inside, Space or Enter, or
 * the mnemonic shortcut each end in clicked(); only the mouse path may toggle the lamp first.
 */
#include "lumo_grbutton.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace vw::controls {

TLumo_grbutton::TLumo_grbutton(QWidget* parent) : QWidget(parent), color_(ClBtnFace()) {
  // Unlike its model, the button takes the focus, so the keyboard reaches every command.
  setFocusPolicy(Qt::StrongFocus);
  // Asks Qt for a repaint when the mouse enters or leaves; hovered_ itself is kept by enterEvent
  // and leaveEvent.
  setAttribute(Qt::WA_Hover);
}

template <typename T>
void TLumo_grbutton::assign(T& field, const T& value) {
  // An equal value returns early, so setting the same value again triggers no repaint.
  if (field == value) return;
  field = value;
  update();
}

void TLumo_grbutton::setCaption(const QString& caption) {
  assign(caption_, caption);
  setAccessibleName(CaptionText(caption));
  // assign only skips the repaint, so the shortcut and geometry are refreshed even for an
  // unchanged caption; an id of 0 means no shortcut is held.
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
  // The mnemonic is Alt plus the letter after '&', e.g. "&Open" gives Alt+O; a caption without '&'
  // yields an empty sequence, so no shortcut is grabbed.
  shortcutId_ = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
  updateGeometry();
}
void TLumo_grbutton::setShowCaption(bool show) {
  assign(showCaption_, show);
}
void TLumo_grbutton::setFontColor(const QColor& color) {
  assign(fontColor_, color);
}
void TLumo_grbutton::setColor(const QColor& color) {
  assign(color_, color);
}
void TLumo_grbutton::setGradientEnd(const QColor& color) {
  assign(gradientEnd_, color);
}
void TLumo_grbutton::setGradientStyle(GradientStyle style) {
  assign(gradientStyle_, style);
}
void TLumo_grbutton::setGradinetFlip(bool flip) {
  assign(gradinetFlip_, flip);
}
void TLumo_grbutton::setColorOver(const QColor& color) {
  assign(colorOver_, color);
}
LumoFont TLumo_grbutton::fontMouseOver() const {
  // Without an explicit hover font, the normal font and font colour are used, so hovering changes
  // only the face.
  return fontMouseOver_.value_or(LumoFont{font(), fontColor_});
}
void TLumo_grbutton::setFontMouseOver(const LumoFont& font) {
  fontMouseOver_ = font;
  update();
}
void TLumo_grbutton::setColorDown(const QColor& color) {
  assign(colorDown_, color);
}
void TLumo_grbutton::setColorDisabled(const QColor& color) {
  assign(colorDisabled_, color);
}
void TLumo_grbutton::setBorderWidth(int width) {
  assign(borderWidth_, std::max(0, width));
}
void TLumo_grbutton::setColorBorder(const QColor& color) {
  assign(colorBorder_, color);
}
void TLumo_grbutton::setElliptic(bool elliptic) {
  assign(elliptic_, elliptic);
}
void TLumo_grbutton::setCornerRadius(int radius) {
  assign(cornerRadius_, std::max(0, radius));
}
void TLumo_grbutton::setAlignment(Qt::Alignment horizontal) {
  // Only the horizontal bits are kept here; paintEvent ORs them with the vertical ones from
  // setVerticalAlignment.
  assign(alignment_, horizontal & Qt::AlignHorizontal_Mask);
}
void TLumo_grbutton::setVerticalAlignment(Qt::Alignment vertical) {
  assign(verticalAlignment_, vertical & Qt::AlignVertical_Mask);
}
void TLumo_grbutton::setWordWrap(bool wrap) {
  assign(wordWrap_, wrap);
}
void TLumo_grbutton::setLedExists(bool exists) {
  assign(ledExists_, exists);
}
void TLumo_grbutton::setLedState(bool on) {
  assign(ledState_, on);
}
void TLumo_grbutton::setLedStyle(LedStyle style) {
  assign(ledStyle_, style);
}
void TLumo_grbutton::setLedPosition(LedPosition position) {
  assign(ledPosition_, position);
}
void TLumo_grbutton::setLedColorOn(const QColor& color) {
  assign(ledColorOn_, color);
}
void TLumo_grbutton::setLedColorOff(const QColor& color) {
  assign(ledColorOff_, color);
}
void TLumo_grbutton::setLedHeight(int height) {
  assign(ledHeight_, std::max(0, height));
}
void TLumo_grbutton::setLedChangeOnClick(bool change) {
  // No repaint: the flag only changes what the next mouse click does.
  ledChangeOnClick_ = change;
}

QColor TLumo_grbutton::faceColor() const {
  // Checked in order: disabled wins over down, down over hover.
  if (!isEnabled()) return colorDisabled_;
  if (isDown()) return colorDown_;
  if (hovered_) return colorOver_;
  return color_;
}

QSize TLumo_grbutton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, caption_);
  // The caption plus 8 px on each side and 4 px above and below, but never under 75×25: a 40×14
  // text gives 75×25, a 100×14 text 116×25.
  return QSize(std::max(75, text.width() + 16), std::max(25, text.height() + 8));
}

void TLumo_grbutton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPainterPath outline = ControlOutline(QRectF(rect()), elliptic_, cornerRadius_);

  // Face: the gradient cut to the outline.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipPath(outline);
  QColor start = faceColor();
  QColor end = gradientEnd_;
  // Flipping swaps the ends, so the state colour (faceColor) moves to the gradient's far end.
  if (gradinetFlip_) std::swap(start, end);
  PaintGradient(painter, rect(), gradientStyle_, start, end);
  painter.restore();

  // Caption (and lamp) inside the border.
  QRect textArea =
      rect().adjusted(borderWidth_ + 2, borderWidth_ + 1, -borderWidth_ - 2, -borderWidth_ - 1);
  // paintLed shrinks textArea by the lamp and a 4 px gap, so it must run before the caption is
  // drawn.
  if (ledExists_) paintLed(painter, textArea);
  if (showCaption_ && !caption_.isEmpty()) {
    // The hover font applies only while enabled; a disabled button under the cursor keeps the
    // normal font.
    const LumoFont look = hovered_ && isEnabled() ? fontMouseOver() : LumoFont{font(), fontColor_};
    painter.setFont(look.font);
    painter.setPen(look.color);
    int flags = int(alignment_ | verticalAlignment_) | Qt::TextShowMnemonic;
    if (wordWrap_) flags |= Qt::TextWordWrap;
    painter.drawText(textArea, flags, caption_);
  }

  // Border last, following the outline.
  if (borderWidth_ > 0) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The pen is centred on the path, so the path is inset by half the width to keep the whole
    // stroke inside the widget; width 4 insets it 2 px and cuts the radius by 2 so the curve stays
    // concentric.
    const qreal half = borderWidth_ / 2.0;
    painter.setPen(QPen(colorBorder_, borderWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ControlOutline(QRectF(rect()).adjusted(half, half, -half, -half), elliptic_,
                                    std::max<qreal>(0, cornerRadius_ - half)));
  }

  // The keyboard focus: a dotted frame inside the border, in the caption's colour.
  if (hasFocus()) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(fontColor_, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    const int inset = borderWidth_ + 2;
    // A 1 px pen drawRect covers width + 1 pixels, hence the extra -1 on the right and bottom.
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
  }
}

void TLumo_grbutton::paintLed(QPainter& painter, QRect& textArea) const {
  const int size = ledHeight_;
  // No lamp when its height is 0 or the text area is not wider than it; textArea is then left
  // unchanged.
  if (size <= 0 || textArea.width() <= size) return;
  const int top = textArea.top() + (textArea.height() - size) / 2;
  QRect lamp;
  if (ledPosition_ == lpLeft) {
    lamp = QRect(textArea.left(), top, size, size);
    textArea.setLeft(lamp.right() + 4);
  } else {
    // right() is inclusive, so right - size + 1 makes the lamp end on the last column: right 90,
    // size 10 gives columns 81 to 90.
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

void TLumo_grbutton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  emit mouseEnter();
  QWidget::enterEvent(event);
}

void TLumo_grbutton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  emit mouseLeave();
  QWidget::leaveEvent(event);
}

void TLumo_grbutton::mousePressEvent(QMouseEvent* event) {
  // Only the left button presses; other buttons go to QWidget.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  pressedInside_ = true;
  update();
}

void TLumo_grbutton::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return QWidget::mouseMoveEvent(event);
  // While pressed, tracks whether the cursor is inside and repaints only when it crosses the edge.
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != pressedInside_) {
    pressedInside_ = inside;
    update();
  }
}

void TLumo_grbutton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  const bool inside = rect().contains(event->position().toPoint());
  pressed_ = false;
  pressedInside_ = false;
  update();
  // Releasing outside cancels: the press state is cleared but no click is raised.
  if (!inside) return;
  // The lamp is toggled before clicked(), so receivers see the new lamp state.
  if (ledExists_ && ledChangeOnClick_) setLedState(!ledState_);
  emit clicked();
}

void TLumo_grbutton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Keypad Enter carries KeypadModifier, which is masked out so it still counts; any other
  // modifier lets the key pass on.
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Auto-repeat is ignored, so holding the key clicks once.
    if (!event->isAutoRepeat()) emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TLumo_grbutton::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void TLumo_grbutton::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

bool TLumo_grbutton::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    // Shortcut ids belonging to other widgets, or a hidden or disabled button, go to QWidget
    // unhandled.
    if (shortcut->shortcutId() != shortcutId_ || !isEnabled() || !isVisible())
      return QWidget::event(event);
    setFocus(Qt::ShortcutFocusReason);
    // Two buttons with one letter: the key moves between them, as Qt's own buttons do.
    if (!shortcut->isAmbiguous()) emit clicked();
    return true;
  }
  return QWidget::event(event);
}

void TLumo_grbutton::changeEvent(QEvent* event) {
  // A press in progress is dropped when the enabled state changes, so a later release raises no
  // click.
  if (event->type() == QEvent::EnabledChange) {
    pressed_ = false;
    pressedInside_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace vw::controls
