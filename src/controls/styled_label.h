#pragma once
// Transparent label whose text takes another colour while the mouse is over it, with an
// optional shadow copy and rotation. Its accessible name is its caption. A label given a
// focus policy (a link) shows a dotted frame when focused, and Space or Enter click it.

#include <QWidget>

#include "control_style.h"

namespace vw::controls {

class StyledLabel : public QWidget {
  Q_OBJECT

 public:
  explicit StyledLabel(QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);
  QColor colorMouse() const { return colorMouse_; }
  void setColorMouse(const QColor& color);
  bool shadow() const { return shadow_; }
  void setShadow(bool shadow);
  int shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(int offset);
  FontAndColor fontShadow() const { return fontShadow_; }
  void setFontShadow(const FontAndColor& font);
  int angle() const { return angle_; }
  void setAngle(int degrees);
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool wrap);

  // The colour the text is drawn in now: ColorMouse while hovered, else the font colour.
  QColor currentTextColor() const { return hovered_ ? colorMouse_ : fontColor_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void clicked();  // OnClick
  void mouseEnter();
  void mouseLeave();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void drawCaption(QPainter& painter, const QPoint& offset, const QColor& color) const;

  QString caption_;
  QColor fontColor_ = Qt::black;
  QColor colorMouse_ = ClBlue();
  bool shadow_ = false;
  int shadowOffset_ = -2;
  FontAndColor fontShadow_{QFont(), ClGray()};
  int angle_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
  bool wordWrap_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace vw::controls
