#pragma once
// Multi-line text box for logs: no wrapping, both scroll bars, an optional line limit, and
// scrolling to either end.

#include <QPlainTextEdit>
#include <optional>

#include "control_style.h"

namespace vw::controls {

class LogMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit LogMemo(QWidget* parent = nullptr);

  // 0 = no limit; otherwise the oldest lines go when more would be held.
  int maxLines() const { return maxLines_; }
  void setMaxLines(int lines);

  // Lines held, counted as the log pane does: an empty box holds none.
  int lineCount() const;
  // Removes up to `count` lines from the top (the oldest log lines).
  void DeleteFirstLines(int count);

  void ScrollToBottom();
  void ScrollToTop();

  // Background and font while the mouse is over the box; used only when the colour differs
  // from the normal background.
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QColor mouseOverColor() const { return mouseOverColor_; }
  void setMouseOverColor(const QColor& color);
  void setFontMouseOver(const FontAndColor& font);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);

 signals:
  void mouseEnter();
  void mouseLeave();

 protected:
  bool event(QEvent* event) override;  // draws the keyboard focus over the frame
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void applyLook();

  int maxLines_ = 0;
  QColor color_;
  QColor mouseOverColor_;
  QColor fontColor_ = Qt::black;
  std::optional<FontAndColor> fontMouseOver_;
  std::optional<QFont> normalFont_;  // kept while the hover font is shown
  bool hovered_ = false;
};

}  // namespace vw::controls
