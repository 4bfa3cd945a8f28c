#pragma once
// Single-line edit with input modes; in the numeric mode it lets in only digits and a
// leading sign, and reads its text as a 64-bit integer. Its background and font follow
// focus and hover.

#include <QLineEdit>
#include <cstdint>
#include <optional>

#include "control_style.h"

namespace vw::controls {

// Only mNumEdit filters; the other modes take any text.
enum LumoEditMode { mNumEdit, mFloatEdit, mTextEdit, mHexEdit, nBinEdit };

class StyledEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit StyledEdit(QWidget* parent = nullptr);

  LumoEditMode mode() const { return mode_; }
  void setMode(LumoEditMode mode);

  // The text as a 64-bit integer, 0 when it is not one; writing sets the decimal text.
  std::int64_t asInteger() const;
  void setAsInteger(std::int64_t value);

  bool valueRange() const { return valueRange_; }
  void setValueRange(bool on);
  std::int64_t valueMin() const { return valueMin_; }
  void setValueMin(std::int64_t value);
  std::int64_t valueMax() const { return valueMax_; }
  void setValueMax(std::int64_t value);

  QColor colorIn() const { return colorIn_; }
  void setColorIn(const QColor& color);
  QColor colorOut() const { return colorOut_; }
  void setColorOut(const QColor& color);
  QColor colorMouse() const { return colorMouse_; }
  void setColorMouse(const QColor& color);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);
  void setFontEditing(const FontAndColor& font);
  void setFontMouseOver(const FontAndColor& font);

  // Applies the mode's rule to the whole text, as Enter and leaving the field do.
  void filterText();

 signals:
  void mouseEnter();
  void mouseLeave();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void applyLook();

  LumoEditMode mode_ = mTextEdit;
  bool valueRange_ = false;
  std::int64_t valueMin_ = 0;
  std::int64_t valueMax_ = 0;
  QColor colorIn_ = ClLime();
  QColor colorOut_ = Qt::white;
  QColor colorMouse_ = ClYellow();
  QColor fontColor_ = Qt::black;
  std::optional<FontAndColor> fontEditing_;
  std::optional<FontAndColor> fontMouseOver_;
  std::optional<QFont> normalFont_;  // kept while another font is shown
  bool hovered_ = false;
};

}  // namespace vw::controls
