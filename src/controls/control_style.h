#pragma once
// What the styled controls share: the named and system colours they default to, a font with
// its colour (fonts of the controls carry a colour, as text colours are part of their look),
// and the gradient and rounded-outline painting.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRect>

#include "gradient_rule.h"

class QPainter;

namespace vw::controls {

struct FontAndColor {
  QFont font;
  QColor color = Qt::black;
};

QColor ToQColor(Rgb rgb);
Rgb ToRgb(const QColor& color);

// The platform's current system colours, taken from the application palette.
QColor ClBtnFace();
QColor ClWindow();
QColor ClWindowFrame();
QColor ClActiveCaption();
QColor ClBtnShadow();

inline QColor ClGray() {
  return QColor(128, 128, 128);
}
inline QColor ClSilver() {
  return QColor(192, 192, 192);
}
inline QColor ClTeal() {
  return QColor(0, 128, 128);
}
inline QColor ClGreen() {
  return QColor(0, 128, 0);
}
inline QColor ClLime() {
  return QColor(0, 255, 0);
}
inline QColor ClRed() {
  return QColor(255, 0, 0);
}
inline QColor ClBlue() {
  return QColor(0, 0, 255);
}
inline QColor ClYellow() {
  return QColor(255, 255, 0);
}
// The face colours the windows give confirming and removing buttons.
inline QColor ConfirmColor() {
  return QColor(128, 255, 128);
}
inline QColor RemoveColor() {
  return QColor(255, 128, 128);
}

// A caption as text: "&" marks of mnemonics removed, "&&" read as "&" (accessible names).
QString CaptionText(const QString& caption);

// Fills `rect` from start to end by the gradient rule; equal colours give a plain fill.
void PaintGradient(QPainter& painter, const QRect& rect, GradientStyle style, const QColor& start,
                   const QColor& end);

// The outline of a control of `size`: a rounded rectangle of `radius`, or the plain rectangle
// when not rounded or the radius is 0.
QPainterPath ControlOutline(const QRectF& rect, bool rounded, qreal radius);

}  // namespace vw::controls
