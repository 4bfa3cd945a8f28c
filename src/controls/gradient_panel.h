#pragma once
// Gradient panel: a container filled by the gradient rule, optionally with rounded outline.
// It draws no caption.

#include <QWidget>
#include <optional>

#include "control_style.h"

class QTimer;

namespace vw::controls {

class GradientPanel : public QWidget {
  Q_OBJECT

 public:
  explicit GradientPanel(QWidget* parent = nullptr);

  // Unless set, the gradient starts at the panel's own background colour.
  QColor colorStart() const;
  void setColorStart(const QColor& color);
  QColor colorEnd() const { return colorEnd_; }
  void setColorEnd(const QColor& color);
  GradientStyle gradientStyle() const { return gradientStyle_; }
  void setGradientStyle(GradientStyle style);
  bool elliptic() const { return elliptic_; }
  void setElliptic(bool elliptic);
  int ellipticRadius() const { return ellipticRadius_; }
  void setEllipticRadius(int radius);
  // Shows the panel only while the mouse is over it, checked every 100 ms.
  bool autoHide() const { return autoHide_; }
  void setAutoHide(bool autoHide);

 signals:
  void mouseEnter();
  void mouseLeave();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void checkMouse();

  std::optional<QColor> colorStart_;
  QColor colorEnd_ = ClRed();
  GradientStyle gradientStyle_ = gsHorCenter;
  bool elliptic_ = false;
  int ellipticRadius_ = 10;
  bool autoHide_ = false;
  bool mouseOver_ = false;
  QTimer* autoHideTimer_ = nullptr;
};

}  // namespace vw::controls
