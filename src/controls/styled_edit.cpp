/*
 * A line edit whose background, text colour and font follow its state (focused, hovered or
 * neither) and that, in numeric mode, keeps only digits and a leading sign. Typed keys are checked
 * character by character; Enter, losing focus and a mode change run filterText over the whole
 * text, which can also clamp the value to a range. applyLook runs after each state or colour
 * change and swaps the font, remembering the normal one while another is shown.
 */
#include "styled_edit.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <algorithm>

#include "num_edit_filter.h"

namespace vw::controls {

StyledEdit::StyledEdit(QWidget* parent) : QLineEdit(parent) {
  applyLook();
}

void StyledEdit::setMode(LumoEditMode mode) {
  mode_ = mode;
  // Switching into numeric mode cleans the existing text at once.
  filterText();
}

std::int64_t StyledEdit::asInteger() const {
  return NumEditValue(text().toStdString());
}

void StyledEdit::setAsInteger(std::int64_t value) {
  setText(QString::number(value));
}

void StyledEdit::setValueRange(bool on) {
  // Changing the range does not refilter; it applies at the next filterText.
  valueRange_ = on;
}
void StyledEdit::setValueMin(std::int64_t value) {
  valueMin_ = value;
}
void StyledEdit::setValueMax(std::int64_t value) {
  valueMax_ = value;
}

void StyledEdit::setColorIn(const QColor& color) {
  colorIn_ = color;
  applyLook();
}
void StyledEdit::setColorOut(const QColor& color) {
  colorOut_ = color;
  applyLook();
}
void StyledEdit::setColorMouse(const QColor& color) {
  colorMouse_ = color;
  applyLook();
}
void StyledEdit::setFontColor(const QColor& color) {
  fontColor_ = color;
  applyLook();
}
void StyledEdit::setFontEditing(const FontAndColor& font) {
  fontEditing_ = font;
  applyLook();
}
void StyledEdit::setFontMouseOver(const FontAndColor& font) {
  fontMouseOver_ = font;
  applyLook();
}

void StyledEdit::filterText() {
  if (mode_ != mNumEdit) return;
  QString filtered = QString::fromStdString(FilterNumEditText(text().toStdString()));
  // The range applies only when min <= max and the text is not empty: with 0 to 100, "250" becomes
  // "100", and a lone "-" reads as 0 and becomes "0".
  if (valueRange_ && !filtered.isEmpty() && valueMin_ <= valueMax_) {
    const std::int64_t value =
        std::clamp(NumEditValue(filtered.toStdString()), valueMin_, valueMax_);
    filtered = QString::number(value);
  }
  // setText runs only when the text actually changes.
  if (filtered != text()) setText(filtered);
}

void StyledEdit::keyPressEvent(QKeyEvent* event) {
  if (mode_ != mNumEdit) return QLineEdit::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    filterText();
    return QLineEdit::keyPressEvent(event);
  }
  // Only typed characters are filtered; editing and navigation keys and shortcuts pass.
  const QString typed = event->text();
  const bool shortcut =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (typed.isEmpty() || shortcut || !typed.front().isPrint())
    return QLineEdit::keyPressEvent(event);
  // A selection is replaced by the typed text, so its start is where the first character lands:
  // with all of "12" selected, "-" lands at 0 and is accepted.
  int position = hasSelectedText() ? selectionStart() : cursorPosition();
  for (const QChar c : typed) {
    // One rejected character drops the whole key's text.
    if (!NumEditAcceptsChar(c.unicode(), position++)) {
      event->accept();  // dropped
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void StyledEdit::focusInEvent(QFocusEvent* event) {
  // The base handler runs first, so applyLook sees the new focus.
  QLineEdit::focusInEvent(event);
  applyLook();
}

void StyledEdit::focusOutEvent(QFocusEvent* event) {
  // Filtering runs before the base handler and before the look switches back.
  filterText();
  QLineEdit::focusOutEvent(event);
  applyLook();
}

void StyledEdit::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  applyLook();
  emit mouseEnter();
  QLineEdit::enterEvent(event);
}

void StyledEdit::leaveEvent(QEvent* event) {
  hovered_ = false;
  applyLook();
  emit mouseLeave();
  QLineEdit::leaveEvent(event);
}

void StyledEdit::applyLook() {
  const bool focused = hasFocus();
  // Focus wins over hover, so a focused edit under the cursor keeps the editing look.
  const bool hovered = hovered_ && !focused;
  QPalette look = palette();
  look.setColor(QPalette::Base, focused ? colorIn_ : hovered ? colorMouse_ : colorOut_);
  const std::optional<FontAndColor>& special = focused   ? fontEditing_
                                               : hovered ? fontMouseOver_
                                                         : std::optional<FontAndColor>();
  look.setColor(QPalette::Text, special ? special->color : fontColor_);
  setPalette(look);
  if (special) {
    // The normal font is saved only on the first switch, so moving between the hover and editing
    // fonts keeps the original, which is restored once neither applies.
    if (!normalFont_) normalFont_ = font();
    setFont(special->font);
  } else if (normalFont_) {
    setFont(*normalFont_);
    normalFont_.reset();
  }
}

}  // namespace vw::controls
