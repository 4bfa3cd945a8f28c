/*
 * Paints a bar from the range and colour settings: the whole rectangle gets the start-to-end
 * gradient, then the part beyond the filled fraction is covered in the back colour, so the
 * gradient stays in place and is uncovered as the position grows. With a border width, step
 * separators and a frame follow in the border colour, then the caption or value text is drawn over
 * everything. Each setter stores its value and schedules a repaint; none changes geometry.
 */
#include "styled_progress_bar.h"

#include <QEnterEvent>
#include <QPainter>

namespace vw::controls {

StyledProgressBar::StyledProgressBar(QWidget* parent) : QWidget(parent), colorBack_(ClWindow()) {
  // Starts at the same size sizeHint reports.
  resize(150, 18);
}

void StyledProgressBar::setMin(double min) {
  range_.SetMin(min);
  update();
}
void StyledProgressBar::setMax(double max) {
  range_.SetMax(max);
  update();
}
void StyledProgressBar::setPosition(double position) {
  range_.SetPosition(position);
  update();
}
void StyledProgressBar::setColorStart(const QColor& color) {
  colorStart_ = color;
  update();
}
void StyledProgressBar::setColorEnd(const QColor& color) {
  colorEnd_ = color;
  update();
}
void StyledProgressBar::setColorBack(const QColor& color) {
  colorBack_ = color;
  update();
}
void StyledProgressBar::setVertical(bool vertical) {
  vertical_ = vertical;
  update();
}
void StyledProgressBar::setSteps(int steps) {
  // Negative counts become 0; with 0 or 1 step no separator is drawn.
  steps_ = std::max(0, steps);
  update();
}
void StyledProgressBar::setBorderWidth(int width) {
  borderWidth_ = std::max(0, width);
  update();
}
void StyledProgressBar::setColorBorder(const QColor& color) {
  colorBorder_ = color;
  update();
}
void StyledProgressBar::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}
void StyledProgressBar::setFontColor(const QColor& color) {
  fontColor_ = color;
  update();
}
void StyledProgressBar::setValueAsText(bool valueAsText) {
  valueAsText_ = valueAsText;
  update();
}
void StyledProgressBar::setAddToText(const QString& text) {
  addToText_ = text;
  update();
}
void StyledProgressBar::setAlignment(Qt::Alignment horizontal) {
  // Only the horizontal bits are kept; paintEvent always adds vertical centring.
  alignment_ = horizontal & Qt::AlignHorizontal_Mask;
  update();
}

double StyledProgressBar::fraction() const {
  return ProgressFraction(range_.min(), range_.max(), range_.position(), steps_);
}

QString StyledProgressBar::displayText() const {
  if (!valueAsText_) return caption_;
  // Value text built from the position and the suffix, "%" by default.
  return QString::fromStdString(FormatProgressValue(range_.position(), addToText_.toStdString()));
}

void StyledProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect bar = rect();
  const double filled = fraction();

  // The whole bar in the gradient, then the unfilled part in the back colour.
  PaintGradient(painter, bar, vertical_ ? gsVertical : gsHorizontal, colorStart_, colorEnd_);
  if (vertical_) {
    // Vertical bars fill from the bottom, so the back colour covers the top: fraction 0.25 on a
    // 100 px bar leaves the top 75 px uncovered by the gradient.
    const int empty = static_cast<int>((1.0 - filled) * bar.height());
    painter.fillRect(QRect(bar.left(), bar.top(), bar.width(), empty), colorBack_);
  } else {
    // Horizontal bars fill from the left: fraction 0.5 on 150 px gives full 75, and the back
    // colour covers the right 75 px; truncation rounds the filled part down.
    const int full = static_cast<int>(filled * bar.width());
    painter.fillRect(QRect(bar.left() + full, bar.top(), bar.width() - full, bar.height()),
                     colorBack_);
  }

  if (borderWidth_ > 0) {
    painter.setPen(QPen(colorBorder_, borderWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // Separators sit between steps, so k runs 1 … steps-1: the default 20 steps draw 19 lines.
    for (int k = 1; k < steps_; ++k) {
      if (vertical_) {
        const int y = bar.top() + StepSeparatorOffset(k, steps_, bar.height());
        painter.drawLine(bar.left(), y, bar.right(), y);
      } else {
        const int x = bar.left() + StepSeparatorOffset(k, steps_, bar.width());
        painter.drawLine(x, bar.top(), x, bar.bottom());
      }
    }
    // A pen straddles its path, so insetting by half the width keeps the whole frame inside the
    // widget; width 1 insets 0.5.
    const qreal half = borderWidth_ / 2.0;
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(bar).adjusted(half, half, -half, -half));
  }

  const QString text = displayText();
  // An empty caption, or empty value text, draws nothing over the bar.
  if (text.isEmpty()) return;
  painter.setFont(font());
  painter.setPen(fontColor_);
  // Keeps the text 2 px clear of the border on the left and right.
  const QRect textArea = bar.adjusted(borderWidth_ + 2, 0, -borderWidth_ - 2, 0);
  painter.drawText(textArea, int(alignment_) | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void StyledProgressBar::enterEvent(QEnterEvent* event) {
  emit mouseEnter();
  QWidget::enterEvent(event);
}

void StyledProgressBar::leaveEvent(QEvent* event) {
  emit mouseLeave();
  QWidget::leaveEvent(event);
}

}  // namespace vw::controls
