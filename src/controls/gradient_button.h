/*
 * Declares the gradient button: its look properties, each a getter with a setter (most of the
 * setters repaint), its signals, and the event handlers that turn hover, mouse, key and shortcut
 * input into state and the clicked signal. The private hover and press flags feed faceColor and
 * isDown, which paintEvent reads on each repaint.
 */
#pragma once
// Gradient button: a painted face whose gradient colour follows its state (disabled, pressed,
// hovered, normal), a caption, a border, an optional state lamp. It takes the keyboard focus
// (a dotted frame shows it); Space and Enter press it, and "&" in the caption marks a
// mnemonic (Alt + the letter). Its accessible name is the caption.

#include <QWidget>
#include <optional>

#include "control_style.h"

namespace vw::controls {

// lsEllipse draws the lamp as a circle in its square, lsRectangle as the square itself.
enum LedStyle { lsEllipse, lsRectangle };
// The end of the caption area where the lamp sits; the caption area shrinks on that side.
enum LedPosition { lpLeft, lpRight };

class GradientButton : public QWidget {
  Q_OBJECT

 public:
  explicit GradientButton(QWidget* parent = nullptr);

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  bool showCaption() const { return showCaption_; }
  void setShowCaption(bool show);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QColor gradientEnd() const { return gradientEnd_; }
  void setGradientEnd(const QColor& color);
  GradientStyle gradientStyle() const { return gradientStyle_; }
  void setGradientStyle(GradientStyle style);
  bool gradinetFlip() const { return gradinetFlip_; }
  void setGradinetFlip(bool flip);

  QColor colorOver() const { return colorOver_; }
  void setColorOver(const QColor& color);
  // Unless set, the hover font is the button's own font and colour.
  FontAndColor fontMouseOver() const;
  void setFontMouseOver(const FontAndColor& font);
  QColor colorDown() const { return colorDown_; }
  void setColorDown(const QColor& color);
  QColor colorDisabled() const { return colorDisabled_; }
  void setColorDisabled(const QColor& color);

  int borderWidth() const { return borderWidth_; }
  // Negative widths are stored as 0, which draws no border.
  void setBorderWidth(int width);
  QColor colorBorder() const { return colorBorder_; }
  void setColorBorder(const QColor& color);
  bool elliptic() const { return elliptic_; }
  void setElliptic(bool elliptic);
  int cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(int radius);

  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment horizontal);
  Qt::Alignment verticalAlignment() const { return verticalAlignment_; }
  void setVerticalAlignment(Qt::Alignment vertical);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool wrap);

  bool ledExists() const { return ledExists_; }
  void setLedExists(bool exists);
  bool ledState() const { return ledState_; }
  void setLedState(bool on);
  LedStyle ledStyle() const { return ledStyle_; }
  void setLedStyle(LedStyle style);
  LedPosition ledPosition() const { return ledPosition_; }
  void setLedPosition(LedPosition position);
  QColor ledColorOn() const { return ledColorOn_; }
  void setLedColorOn(const QColor& color);
  QColor ledColorOff() const { return ledColorOff_; }
  void setLedColorOff(const QColor& color);
  int ledHeight() const { return ledHeight_; }
  void setLedHeight(int height);
  bool ledChangeOnClick() const { return ledChangeOnClick_; }
  // When true and the lamp exists, a click by mouse release toggles ledState; clicks by key or
  // mnemonic leave it unchanged.
  void setLedChangeOnClick(bool change);

  // The face colour for the current state, start of the gradient before any flip.
  QColor faceColor() const;
  bool isHovered() const { return hovered_; }
  // True only while the left button is held and the pointer stays inside; dragging out shows the
  // unpressed face, and releasing there gives no click.
  bool isDown() const { return pressed_ && pressedInside_; }

  QSize sizeHint() const override;

 signals:
  // Emitted on a left release inside, on a Space or Enter press, and on an unambiguous mnemonic.
  void clicked();  // OnClick
  void mouseEnter();
  void mouseLeave();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Used by the repainting setters: stores the value and repaints only when it changes.
  template <typename T>
  void assign(T& field, const T& value);
  // Also shrinks textArea to leave room for the lamp, hence the non-const reference.
  void paintLed(QPainter& painter, QRect& textArea) const;

  QString caption_;
  bool showCaption_ = true;
  QColor fontColor_ = Qt::black;
  // Set to the system button face in the constructor, as that colour is read from the palette at
  // run time.
  QColor color_;
  QColor gradientEnd_ = Qt::white;
  GradientStyle gradientStyle_ = gsVertical;
  bool gradinetFlip_ = false;
  QColor colorOver_ = ClSilver();
  // Empty until setFontMouseOver is called; fontMouseOver() then falls back to the normal font and
  // colour.
  std::optional<FontAndColor> fontMouseOver_;
  QColor colorDown_ = ClGray();
  QColor colorDisabled_ = ClGray();
  int borderWidth_ = 1;
  QColor colorBorder_ = Qt::white;
  // When true, the face and the border follow a rounded rectangle of cornerRadius_; when false,
  // the plain rectangle.
  bool elliptic_ = true;
  int cornerRadius_ = 5;
  Qt::Alignment alignment_ = Qt::AlignHCenter;
  Qt::Alignment verticalAlignment_ = Qt::AlignVCenter;
  bool wordWrap_ = false;
  bool ledExists_ = false;
  bool ledState_ = false;
  LedStyle ledStyle_ = lsEllipse;
  LedPosition ledPosition_ = lpRight;
  QColor ledColorOn_ = ClGreen();
  QColor ledColorOff_ = ClRed();
  int ledHeight_ = 8;
  bool ledChangeOnClick_ = false;

  // Set by the enter and leave events; selects colorOver_ and the hover font.
  bool hovered_ = false;
  // Holds from a left press until its release or a change of the enabled state; pressedInside_
  // tracks meanwhile whether the pointer is inside, and isDown needs both.
  bool pressed_ = false;
  bool pressedInside_ = false;
  int shortcutId_ = 0;  // the caption's mnemonic, 0 when none
};

}  // namespace vw::controls
