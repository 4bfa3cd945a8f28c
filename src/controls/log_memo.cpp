/*
 * Implements the log box on top of QPlainTextEdit, where each line is a text block: the line limit
 * maps to the maximum block count, and line removal goes through a text cursor. applyLook swaps
 * the background, text colour and font between the normal and the hover look, restoring the normal
 * font it saved.
 */
#include "log_memo.h"

#include <QEnterEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

namespace vw::controls {

LogMemo::LogMemo(QWidget* parent)
    : QPlainTextEdit(parent), color_(ClWindow()), mouseOverColor_(color_) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  applyLook();
}

void LogMemo::setMaxLines(int lines) {
  maxLines_ = std::max(0, lines);
  // QPlainTextEdit treats a maximum block count of 0 as no limit.
  setMaximumBlockCount(maxLines_);
}

int LogMemo::lineCount() const {
  // An empty document still has one block, so it counts as 0 lines.
  return document()->isEmpty() ? 0 : document()->blockCount();
}

void LogMemo::DeleteFirstLines(int count) {
  count = std::min(count, lineCount());
  if (count <= 0) return;
  // Removing every line is left to clear(), as there is no next block after the last one to select
  // up to.
  if (count >= lineCount()) return clear();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::Start);
  // Selects from the start to the beginning of block number count, so the lines go together with
  // their line breaks.
  cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
  cursor.removeSelectedText();
}

void LogMemo::ScrollToBottom() {
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->maximum());
}

void LogMemo::ScrollToTop() {
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void LogMemo::setColor(const QColor& color) {
  color_ = color;
  applyLook();
}
void LogMemo::setMouseOverColor(const QColor& color) {
  mouseOverColor_ = color;
  applyLook();
}
void LogMemo::setFontMouseOver(const FontAndColor& font) {
  fontMouseOver_ = font;
  applyLook();
}
void LogMemo::setFontColor(const QColor& color) {
  fontColor_ = color;
  applyLook();
}

void LogMemo::applyLook() {
  // The hover look applies only when the hover background differs, and the hover font and its
  // colour only with it and only when they are set.
  const bool hoverLook = hovered_ && mouseOverColor_ != color_;
  QPalette look = palette();
  look.setColor(QPalette::Base, hoverLook ? mouseOverColor_ : color_);
  look.setColor(QPalette::Text, hoverLook && fontMouseOver_ ? fontMouseOver_->color : fontColor_);
  setPalette(look);
  if (hoverLook && fontMouseOver_) {
    // The normal font is saved once on entering the hover look, and restored and forgotten on
    // leaving it.
    if (!normalFont_) normalFont_ = font();
    setFont(fontMouseOver_->font);
  } else if (normalFont_) {
    setFont(*normalFont_);
    normalFont_.reset();
  }
}

bool LogMemo::event(QEvent* event) {
  // The base class paints first, so the frame is drawn over it; the number of rings drawn is
  // frameWidth(), at least 1.
  const bool handled = QPlainTextEdit::event(event);
  // A read-only box shows no caret: its frame, in the highlight colour, tells that the keyboard
  // is here.
  if (event->type() == QEvent::Paint && hasFocus()) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Highlight));
    const int width = std::max(1, frameWidth());
    for (int k = 0; k < width; ++k) painter.drawRect(rect().adjusted(k, k, -1 - k, -1 - k));
  }
  return handled;
}

void LogMemo::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  update();  // the frame, not only the text
}

void LogMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  update();
}

void LogMemo::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  applyLook();
  emit mouseEnter();
  QPlainTextEdit::enterEvent(event);
}

void LogMemo::leaveEvent(QEvent* event) {
  hovered_ = false;
  applyLook();
  emit mouseLeave();
  QPlainTextEdit::leaveEvent(event);
}

}  // namespace vw::controls
