/*
 * Keeps min, max and position in a ProgressRange and forwards those accessors to it; every other
 * property is a paint setting that paintEvent reads. The filled part comes from fraction(), which
 * hands the range and the step count to ProgressFraction, and the text from displayText(). Mouse
 * entry and leave are only passed on as signals.
 */
#pragma once
// Gradient progress bar with a caption or value text drawn over it.

#include <QWidget>

#include "control_style.h"
#include "progress_math.h"

namespace vw::controls {

class StyledProgressBar : public QWidget {
  Q_OBJECT

 public:
  // Sets the back colour to ClWindow() and the initial size to 150×18.
  explicit StyledProgressBar(QWidget* parent = nullptr);

  double min() const { return range_.min(); }
  void setMin(double min);
  double max() const { return range_.max(); }
  void setMax(double max);
  double position() const { return range_.position(); }
  void setPosition(double position);

  QColor colorStart() const { return colorStart_; }
  void setColorStart(const QColor& color);
  QColor colorEnd() const { return colorEnd_; }
  void setColorEnd(const QColor& color);
  QColor colorBack() const { return colorBack_; }
  void setColorBack(const QColor& color);
  bool vertical() const { return vertical_; }
  void setVertical(bool vertical);
  int steps() const { return steps_; }
  void setSteps(int steps);
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int width);
  QColor colorBorder() const { return colorBorder_; }
  void setColorBorder(const QColor& color);

  QString caption() const { return caption_; }
  void setCaption(const QString& caption);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);
  bool valueAsText() const { return valueAsText_; }
  void setValueAsText(bool valueAsText);
  QString addToText() const { return addToText_; }
  void setAddToText(const QString& text);
  Qt::Alignment alignment() const { return alignment_; }
  // Vertical flags passed here are dropped.
  void setAlignment(Qt::Alignment horizontal);

  // The filled part (0 … 1) as drawn, steps included.
  double fraction() const;
  // The text drawn on the bar: the caption, or the value text.
  QString displayText() const;

  // A fixed hint, equal to the constructor's size, whatever the font or text.
  QSize sizeHint() const override { return QSize(150, 18); }

 signals:
  void mouseEnter();
  void mouseLeave();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  ProgressRange range_;
  QColor colorStart_ = ClLime();
  QColor colorEnd_ = ClRed();
  // No initializer here; the constructor sets it.
  QColor colorBack_;
  bool vertical_ = false;
  // Used twice: passed to ProgressFraction for the fill, and giving steps-1 separator lines.
  int steps_ = 20;
  int borderWidth_ = 1;
  QColor colorBorder_ = Qt::black;
  QString caption_;
  QColor fontColor_ = Qt::black;
  bool valueAsText_ = false;
  // Added after the value when valueAsText_ is on.
  QString addToText_ = QStringLiteral("%");
  Qt::Alignment alignment_ = Qt::AlignHCenter;
};

}  // namespace vw::controls
