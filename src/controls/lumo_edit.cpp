/*
 * Implements the edit box. In mNumEdit mode, keys are checked character by character as they are
 * typed, and the whole text is cleaned, and optionally clamped, on a mode change, on Return or
 * Enter, and on focus loss. applyLook picks the background, text colour and font by focus first,
 * then hover, then the normal look, saving the normal font while a special one is shown.
 */
#include "lumo_edit.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <algorithm>

#include "num_edit_filter.h"

namespace vw::controls {

TLumo_edit::TLumo_edit(QWidget* parent) : QLineEdit(parent) {
  applyLook();
}

void TLumo_edit::setMode(LumoEditMode mode) {
  mode_ = mode;
  // Switching into mNumEdit cleans the current text at once.
  filterText();
}

std::int64_t TLumo_edit::asInteger() const {
  return NumEditValue(text().toStdString());
}

void TLumo_edit::setAsInteger(std::int64_t value) {
  setText(QString::number(value));
}

void TLumo_edit::setValueRange(bool on) {
  // Range changes do not touch the text until the next filter (a mode change, Return or Enter, or
  // leaving the box).
  valueRange_ = on;
}
void TLumo_edit::setValueMin(std::int64_t value) {
  valueMin_ = value;
}
void TLumo_edit::setValueMax(std::int64_t value) {
  valueMax_ = value;
}

void TLumo_edit::setColorIn(const QColor& color) {
  colorIn_ = color;
  applyLook();
}
void TLumo_edit::setColorOut(const QColor& color) {
  colorOut_ = color;
  applyLook();
}
void TLumo_edit::setColorMouse(const QColor& color) {
  colorMouse_ = color;
  applyLook();
}
void TLumo_edit::setFontColor(const QColor& color) {
  fontColor_ = color;
  applyLook();
}
void TLumo_edit::setFontEditing(const LumoFont& font) {
  fontEditing_ = font;
  applyLook();
}
void TLumo_edit::setFontMouseOver(const LumoFont& font) {
  fontMouseOver_ = font;
  applyLook();
}

void TLumo_edit::filterText() {
  if (mode_ != mNumEdit) return;
  QString filtered = QString::fromStdString(FilterNumEditText(text().toStdString()));
  // Clamps only with the range on, some text left and min not above max: with a range of 1 to 10,
  // a value of 25 becomes "10".
  if (valueRange_ && !filtered.isEmpty() && valueMin_ <= valueMax_) {
    const std::int64_t value =
        std::clamp(NumEditValue(filtered.toStdString()), valueMin_, valueMax_);
    filtered = QString::number(value);
  }
  // setText is called only on a change, so an unchanged text is left as it is, cursor included.
  if (filtered != text()) setText(filtered);
}

void TLumo_edit::keyPressEvent(QKeyEvent* event) {
  if (mode_ != mNumEdit) return QLineEdit::keyPressEvent(event);
  // Return and Enter clean the text before the base class sees the key, so what it reports on
  // Return is the filtered text.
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
  // Characters are checked at the positions they would take, starting where the selection would be
  // replaced; one rejected character drops the whole key press.
  int position = hasSelectedText() ? selectionStart() : cursorPosition();
  for (const QChar c : typed) {
    if (!NumEditAcceptsChar(c.unicode(), position++)) {
      event->accept();  // dropped
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TLumo_edit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // The look is applied after the base class handles the event, so it is built for the new focus
  // state.
  applyLook();
}

void TLumo_edit::focusOutEvent(QFocusEvent* event) {
  // Filtering runs before the base class's focus-out handling, so what it reports at the end of
  // editing is the filtered text.
  filterText();
  QLineEdit::focusOutEvent(event);
  applyLook();
}

void TLumo_edit::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  applyLook();
  emit mouseEnter();
  QLineEdit::enterEvent(event);
}

void TLumo_edit::leaveEvent(QEvent* event) {
  hovered_ = false;
  applyLook();
  emit mouseLeave();
  QLineEdit::leaveEvent(event);
}

void TLumo_edit::applyLook() {
  const bool focused = hasFocus();
  // Focus wins: while the box is being edited, the hover look is not used.
  const bool hovered = hovered_ && !focused;
  QPalette look = palette();
  look.setColor(QPalette::Base, focused ? colorIn_ : hovered ? colorMouse_ : colorOut_);
  const std::optional<LumoFont>& special = focused   ? fontEditing_
                                           : hovered ? fontMouseOver_
                                                     : std::optional<LumoFont>();
  look.setColor(QPalette::Text, special ? special->color : fontColor_);
  setPalette(look);
  if (special) {
    if (!normalFont_) normalFont_ = font();
    setFont(special->font);
  } else if (normalFont_) {
    setFont(*normalFont_);
    normalFont_.reset();
  }
}

}  // namespace vw::controls
