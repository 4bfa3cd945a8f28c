/*
 * Paints a check mark in one of six styles beside a caption and toggles on a left click, Space or
 * Enter. markRect puts a checkHeight_ square at the left or right edge, centred vertically, and
 * captionRect takes the rest minus a gap. paintEvent draws the mark, then the caption in a font
 * chosen by enabled and hover state, then a focus frame. User toggles go through toggleByUser,
 * which emits clicked with the resulting state.
 */
#include "styled_check_box.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vw::controls {
namespace {
constexpr int kMarkGap = 4;  // between the mark and the caption
}

StyledCheckBox::StyledCheckBox(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void StyledCheckBox::setChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  update();
}
void StyledCheckBox::setReadOnly(bool readOnly) {
  // Read-only blocks the toggle but not the signal: clicks still emit clicked with the unchanged
  // state.
  readOnly_ = readOnly;
}
void StyledCheckBox::setCaption(const QString& caption) {
  caption_ = caption;
  setAccessibleName(caption);
  updateGeometry();
  update();
}
void StyledCheckBox::setStyle(LumoCheckStyle style) {
  style_ = style;
  update();
}
void StyledCheckBox::setCheckColorOn(const QColor& color) {
  checkColorOn_ = color;
  update();
}
void StyledCheckBox::setCheckColorOff(const QColor& color) {
  checkColorOff_ = color;
  update();
}
void StyledCheckBox::setCheckHeight(int height) {
  checkHeight_ = std::max(4, height);
  // sizeHint and markRect both depend on the height, so the layout is told as well as the painter.
  updateGeometry();
  update();
}
void StyledCheckBox::setAlignment(Qt::Alignment horizontal) {
  // Any value with the AlignRight bit counts as right; all others, centre and justify included,
  // fall back to left.
  alignment_ = (horizontal & Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft;
  update();
}
void StyledCheckBox::setWordwrap(bool wrap) {
  wordwrap_ = wrap;
  update();
}
void StyledCheckBox::setTransparent(bool transparent) {
  transparent_ = transparent;
  update();
}
void StyledCheckBox::setFontColor(const QColor& color) {
  fontColor_ = color;
  update();
}
FontAndColor StyledCheckBox::fontMouseOver() const {
  // Without an explicit hover font, the widget's font in blue is used.
  return fontMouseOver_.value_or(FontAndColor{font(), ClBlue()});
}
void StyledCheckBox::setFontMouseOver(const FontAndColor& font) {
  fontMouseOver_ = font;
  update();
}
FontAndColor StyledCheckBox::fontDisabled() const {
  return fontDisabled_.value_or(FontAndColor{font(), ClGray()});
}
void StyledCheckBox::setFontDisabled(const FontAndColor& font) {
  fontDisabled_ = font;
  update();
}

QRect StyledCheckBox::markRect() const {
  const int size = checkHeight_;
  const int top = (height() - size) / 2;
  // Leaves a 1 px margin at the chosen edge: width 100 and size 10 give a mark at columns 89 to 98
  // on the right, 1 to 10 on the left.
  const int left = alignment_ == Qt::AlignRight ? width() - size - 1 : 1;
  return QRect(left, top, size, size);
}

QRect StyledCheckBox::captionRect() const {
  const QRect mark = markRect();
  // With the mark at 89, the caption spans columns 0 to 84, ending kMarkGap before the mark.
  if (alignment_ == Qt::AlignRight) return QRect(0, 0, mark.left() - kMarkGap, height());
  // With the mark at 1 to 10, the caption starts at column 15.
  const int left = mark.right() + 1 + kMarkGap;
  return QRect(left, 0, width() - left, height());
}

QSize StyledCheckBox::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, caption_);
  // The mark with its 1 px margins, the gap, a single-line caption and 2 px slack; the height fits
  // whichever is taller.
  return QSize(checkHeight_ + 2 + kMarkGap + text.width() + 2,
               std::max(checkHeight_ + 2, text.height() + 2));
}

void StyledCheckBox::paintMark(QPainter& painter, const QRect& mark) const {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(checkColorOff_, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // Outlines sit on whole pixels: a 1-pixel pen at x + 0.5 covers exactly column x.
  const QRectF outline = QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5);
  const QRectF inner = outline.adjusted(2, 2, -2, -2);
  switch (style_) {
    case LSCheck:
      // Unchecked shows only the outline in the off colour; checked shows a smaller inner square
      // and a tick whose points are fractions of the mark, so it scales with checkHeight_.
      if (!checked_) {
        painter.drawRect(outline);
      } else {
        painter.drawRect(inner);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(checkColorOn_, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF m(mark);
        const QPointF tick[] = {{m.left() + m.width() * 0.15, m.top() + m.height() * 0.5},
                                {m.left() + m.width() * 0.4, m.top() + m.height() * 0.8},
                                {m.left() + m.width() * 0.9, m.top() + m.height() * 0.1}};
        painter.drawPolyline(tick, 3);
      }
      break;
    case LSSquare:
    case LSEllipse:
    case LSBox:
      // Filled styles show the state by colour alone; LSSquare is inset 1 px, LSBox fills the
      // whole mark.
      painter.setBrush(checked_ ? checkColorOn_ : checkColorOff_);
      painter.setPen(Qt::NoPen);
      if (style_ == LSEllipse) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(mark);
      } else {
        painter.drawRect(style_ == LSBox ? mark : mark.adjusted(1, 1, -1, -1));
      }
      break;
    case LSCheckBox:
    case LSCross:
      // These styles always draw the outline; when checked, the cross or check lines are drawn 2
      // px inside it in the on colour.
      painter.drawRect(outline);
      if (checked_) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(checkColorOn_, 2));
        const QRectF m = outline.adjusted(2, 2, -2, -2);
        if (style_ == LSCross) {
          painter.drawLine(m.topLeft(), m.bottomRight());
          painter.drawLine(m.topRight(), m.bottomLeft());
        } else {
          painter.drawLine(QPointF(m.left(), m.center().y()), QPointF(m.center().x(), m.bottom()));
          painter.drawLine(QPointF(m.center().x(), m.bottom()), m.topRight());
        }
      }
      break;
  }
  painter.restore();
}

void StyledCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With transparent_ (the default), no background is filled.
  if (!transparent_) painter.fillRect(rect(), palette().color(QPalette::Window));
  paintMark(painter, markRect());
  // Without a caption, neither text nor the focus frame is drawn.
  if (caption_.isEmpty()) return;
  // Disabled wins over hover, hover over the normal look.
  const FontAndColor look = !isEnabled() ? fontDisabled()
                            : hovered_   ? fontMouseOver()
                                         : FontAndColor{font(), fontColor_};
  painter.setFont(look.font);
  painter.setPen(look.color);
  int flags = int(alignment_) | Qt::AlignVCenter;
  if (wordwrap_) flags |= Qt::TextWordWrap;
  painter.drawText(captionRect(), flags, caption_);
  if (hasFocus()) {
    painter.setPen(QPen(look.color, 1, Qt::DotLine));
    // The frame surrounds the caption area, shrunk by 1 so a 1 px pen stays inside it.
    painter.drawRect(captionRect().adjusted(0, 0, -1, -1));
  }
}

void StyledCheckBox::toggleByUser() {
  if (!readOnly_) setChecked(!checked_);
  // Emitted even when read-only, carrying the state as it now is.
  emit clicked(checked_);
}

void StyledCheckBox::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  emit mouseEnter();
  QWidget::enterEvent(event);
}

void StyledCheckBox::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  emit mouseLeave();
  QWidget::leaveEvent(event);
}

void StyledCheckBox::mousePressEvent(QMouseEvent* event) {
  // Remembers that the left press began here, so only a press and release both on the widget count
  // as a click.
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void StyledCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      event->button() == Qt::LeftButton && pressed_ && rect().contains(event->position().toPoint());
  // Cleared on every left release, whether or not it was a click.
  if (event->button() == Qt::LeftButton) pressed_ = false;
  if (click) toggleByUser();
  QWidget::mouseReleaseEvent(event);
}

void StyledCheckBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Auto-repeat is ignored, so holding Space toggles once.
    if (!event->isAutoRepeat()) toggleByUser();
    return;
  }
  QWidget::keyPressEvent(event);
}

void StyledCheckBox::focusInEvent(QFocusEvent* event) {
  // Repaints to show or hide the dotted focus frame.
  update();
  QWidget::focusInEvent(event);
}

void StyledCheckBox::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

}  // namespace vw::controls
