#pragma once
// Painted check box with a caption. A mouse click, Space or Enter toggles it and then
// reports the new state through clicked(); setting the state from code only repaints. It
// takes the focus (a dotted frame around the caption) and its accessible name is the caption.

#include <QWidget>
#include <optional>

#include "control_style.h"

namespace vw::controls {

enum LumoCheckStyle { LSCheck, LSSquare, LSEllipse, LSBox, LSCheckBox, LSCross };

class StyledCheckBox : public QWidget {
  Q_OBJECT

 public:
  explicit StyledCheckBox(QWidget* parent = nullptr);

  bool checked() const { return checked_; }
  void setChecked(bool checked);  // raises nothing
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  LumoCheckStyle style() const { return style_; }
  void setStyle(LumoCheckStyle style);
  QColor checkColorOn() const { return checkColorOn_; }
  void setCheckColorOn(const QColor& color);
  QColor checkColorOff() const { return checkColorOff_; }
  void setCheckColorOff(const QColor& color);
  int checkHeight() const { return checkHeight_; }
  void setCheckHeight(int height);
  // Left: the mark left of the caption; right: the mark right of it.
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment horizontal);
  bool wordwrap() const { return wordwrap_; }
  void setWordwrap(bool wrap);
  bool transparent() const { return transparent_; }
  void setTransparent(bool transparent);

  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);
  FontAndColor fontMouseOver() const;
  void setFontMouseOver(const FontAndColor& font);
  FontAndColor fontDisabled() const;
  void setFontDisabled(const FontAndColor& font);

  // Where the mark is drawn in the control.
  QRect markRect() const;

  QSize sizeHint() const override;

 signals:
  void clicked(bool checked);  // OnClick, with the new state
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
  void toggleByUser();
  void paintMark(QPainter& painter, const QRect& mark) const;
  QRect captionRect() const;

  bool checked_ = false;
  bool readOnly_ = false;
  QString caption_;
  LumoCheckStyle style_ = LSCheck;
  QColor checkColorOn_ = ClGreen();
  QColor checkColorOff_ = ClRed();
  int checkHeight_ = 10;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  bool wordwrap_ = true;
  bool transparent_ = true;
  QColor fontColor_ = Qt::black;
  std::optional<FontAndColor> fontMouseOver_;
  std::optional<FontAndColor> fontDisabled_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace vw::controls
