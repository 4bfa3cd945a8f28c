/*
 * Converts colours between Rgb and QColor, strips accelerator marks from captions, reads named
 * colours from the application palette, and paints gradients and control outlines. PaintGradient
 * gets its bands from GradientBands in Rgb terms and then draws each band, offset to the target
 * rectangle.
 */
#include "control_style.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace vw::controls {

QColor ToQColor(Rgb rgb) {
  return QColor(rgb.r, rgb.g, rgb.b);
}
Rgb ToRgb(const QColor& color) {
  return {color.red(), color.green(), color.blue()};
}

// "&File" gives "File", "A&&B" gives "A&B", and a trailing "&" as in "Save&" is dropped.
QString CaptionText(const QString& caption) {
  QString text;
  text.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      if (i + 1 >= caption.size()) break;
      ++i;  // "&x" -> "x", "&&" -> "&"
    }
    text += caption[i];
  }
  return text;
}

// Each of these colours is read from the current application palette at call time, so it follows a
// palette change.
QColor ClBtnFace() {
  return QApplication::palette().color(QPalette::Button);
}
QColor ClWindow() {
  return QApplication::palette().color(QPalette::Base);
}
QColor ClWindowFrame() {
  return QApplication::palette().color(QPalette::WindowText);
}
QColor ClActiveCaption() {
  return QApplication::palette().color(QPalette::Highlight);
}
QColor ClBtnShadow() {
  return QApplication::palette().color(QPalette::Dark);
}

void PaintGradient(QPainter& painter, const QRect& rect, GradientStyle style, const QColor& start,
                   const QColor& end) {
  if (rect.isEmpty()) return;
  // Colours are compared as Rgb, so colours that differ only in alpha count as equal and give a
  // single fill.
  if (ToRgb(start) == ToRgb(end)) {
    painter.fillRect(rect, start);
    return;
  }
  painter.save();
  // Antialiasing is off so that neighbouring bands do not blend at their edges. Ellipse bands are
  // drawn with a brush and no pen.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  for (const GradientBand& band :
       GradientBands(style, ToRgb(start), ToRgb(end), rect.width(), rect.height())) {
    const QRect area(rect.left() + band.x, rect.top() + band.y, band.width, band.height);
    if (band.ellipse) {
      painter.setBrush(ToQColor(band.color));
      painter.drawEllipse(area);
    } else {
      painter.fillRect(area, ToQColor(band.color));
    }
  }
  painter.restore();
}

// A rectangle with rounded corners only when rounding is asked for and the radius is positive;
// otherwise a plain rectangle.
QPainterPath ControlOutline(const QRectF& rect, bool rounded, qreal radius) {
  QPainterPath path;
  if (rounded && radius > 0)
    path.addRoundedRect(rect, radius, radius);
  else
    path.addRect(rect);
  return path;
}

}  // namespace vw::controls
