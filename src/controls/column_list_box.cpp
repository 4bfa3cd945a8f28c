/*
 * Draws and edits a list whose rows are single texts with columns joined by a separator.
 * ColumnListDelegate paints each row from the list's private colours, fonts and column widths: it
 * calls LayoutListRow to split the text into pieces and ColumnLineOffsets to place the column
 * lines. The same layout gives each row's width hint, so the horizontal scroll range matches what
 * is drawn. Setters store a value and repaint the viewport. Only width changes go through
 * columnsChanged, which also lays the items out again. The column operations work on a row's text
 * through RowColumnValue, ReplaceRowColumn and CountRowSeparators.
 */
#include "column_list_box.h"

#include <QEnterEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "list_columns.h"

namespace vw::controls {

// Draws one row: background by state, the column pieces, then the column lines.
class ColumnListDelegate : public QStyledItemDelegate {
 public:
  // The list becomes the delegate's QObject parent and so owns it.
  explicit ColumnListDelegate(ColumnListBox* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const ColumnListBox& list = *list_;
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;

    // A selected row uses the selected colour even with shading on. Otherwise rows 1, 3, 5… take
    // the odd colour and rows 0, 2, 4… the even one.
    QColor background = list.color();
    FontAndColor look{list.font(), list.fontColor_};
    if (selected) {
      background = list.lineColorSelected_;
      look = list.fontSelected();
    } else if (list.lineColoring_) {
      background = index.row() % 2 != 0 ? list.lineColorOdd_ : list.lineColorEven_;
    }
    painter->save();
    painter->fillRect(row, background);

    QString text = index.data(Qt::DisplayRole).toString();
    // With the default prefix "<!--", the row "<!--a||b" is drawn as "a||b" in the disabled font.
    // This replaces the selected font too, though a selected row keeps its background.
    if (!list.disableString_.isEmpty() && text.startsWith(list.disableString_)) {
      text.remove(0, list.disableString_.size());
      look = list.fontDisabled();
    }
    painter->setFont(look.font);
    painter->setPen(look.color);
    for (const ListPiece& piece :
         LayoutListRow(text.toStdString(), list.columnSeparator_.toStdString(), list.columnWidths_,
                       list.columnDefaultWidth_)) {
      const int left = row.left() + piece.x;
      const QString pieceText = QString::fromStdString(piece.text);
      // A piece with clipRight ends at its column's edge; a piece without one is drawn at its full
      // text width, and TextDontClip lets it run past that area.
      if (piece.clipRight >= 0) {
        // If clipRight lies left of the piece, the width becomes 0 and nothing is drawn.
        const QRect clip(left, row.top(), std::max(0, piece.clipRight - piece.x), row.height());
        painter->save();  // keeps the view's own clip for the pieces after this one
        painter->setClipRect(clip, Qt::IntersectClip);
        painter->drawText(clip, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pieceText);
        painter->restore();
      } else {
        const QRect area(left, row.top(),
                         std::max(1, painter->fontMetrics().horizontalAdvance(pieceText) + 1),
                         row.height());
        painter->drawText(area,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                          pieceText);
      }
    }

    // Column lines in the list colour could not be seen, so they are skipped.
    if (list.columnSepColor_ != list.color()) {
      painter->setPen(QPen(list.columnSepColor_, 1));
      for (int x : ColumnLineOffsets(list.columnWidths_))
        painter->drawLine(row.left() + x, row.top(), row.left() + x, row.bottom());
    }
    painter->restore();
  }

  // The width is the larger of the summed column widths and the furthest piece end. With columns
  // {100, 50} the start is 150; an unclipped piece at x 150 whose text is 80 pixels wide ends at
  // 231, so the hint is 231.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QFontMetrics metrics(list_->font());
    int width = 0;
    for (int w : list_->columnWidths_) width += w;
    // As wide as the row is drawn: clipped pieces end in their column, the others where
    // their text ends (the separators are not drawn, so the raw text's width would be too
    // much and always call for a scroll bar).
    for (const ListPiece& piece :
         LayoutListRow(index.data(Qt::DisplayRole).toString().toStdString(),
                       list_->columnSeparator_.toStdString(), list_->columnWidths_,
                       list_->columnDefaultWidth_)) {
      const int end =
          piece.clipRight >= 0
              ? piece.clipRight
              : piece.x + metrics.horizontalAdvance(QString::fromStdString(piece.text)) + 1;
      width = std::max(width, end);
    }
    (void)option;
    // One text line plus two pixels; option is not used.
    return QSize(width, metrics.height() + 2);
  }

 private:
  ColumnListBox* list_;
};

// The odd-row colour starts as the application's button face. Uniform item sizes let the view
// treat every row as one size.
ColumnListBox::ColumnListBox(QWidget* parent) : QListWidget(parent), lineColorOdd_(ClBtnFace()) {
  setItemDelegate(new ColumnListDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void ColumnListBox::setColumnSeparator(const QString& separator) {
  columnSeparator_ = separator;
  viewport()->update();
}
void ColumnListBox::setColumnDefaultWidth(int width) {
  // Negative widths are stored as 0.
  columnDefaultWidth_ = std::max(0, width);
  viewport()->update();
}
void ColumnListBox::setColumnSepColor(const QColor& color) {
  columnSepColor_ = color;
  viewport()->update();
}
void ColumnListBox::setLineColoring(bool on) {
  lineColoring_ = on;
  viewport()->update();
}
void ColumnListBox::setLineColorOdd(const QColor& color) {
  lineColorOdd_ = color;
  viewport()->update();
}
void ColumnListBox::setLineColorEven(const QColor& color) {
  lineColorEven_ = color;
  viewport()->update();
}
void ColumnListBox::setLineColorSelected(const QColor& color) {
  lineColorSelected_ = color;
  viewport()->update();
}
void ColumnListBox::setDisableString(const QString& prefix) {
  disableString_ = prefix;
  viewport()->update();
}
void ColumnListBox::setFontColor(const QColor& color) {
  fontColor_ = color;
  viewport()->update();
}
// Without a set value, the list's own font in white.
FontAndColor ColumnListBox::fontSelected() const {
  return fontSelected_.value_or(FontAndColor{font(), Qt::white});
}
void ColumnListBox::setFontSelected(const FontAndColor& font) {
  fontSelected_ = font;
  viewport()->update();
}
// Without a set value, the list's own font in gray.
FontAndColor ColumnListBox::fontDisabled() const {
  return fontDisabled_.value_or(FontAndColor{font(), ClGray()});
}
void ColumnListBox::setFontDisabled(const FontAndColor& font) {
  fontDisabled_ = font;
  viewport()->update();
}
// The list colour is the palette's Base role, so setColor writes that role back through
// setPalette.
QColor ColumnListBox::color() const {
  return palette().color(QPalette::Base);
}
void ColumnListBox::setColor(const QColor& color) {
  QPalette look = palette();
  look.setColor(QPalette::Base, color);
  setPalette(look);
  viewport()->update();
}

// A row out of range gives an empty string.
QString ColumnListBox::GetColValue(int row, int column) const {
  if (row < 0 || row >= count()) return {};
  return QString::fromStdString(
      RowColumnValue(item(row)->text().toStdString(), columnSeparator_.toStdString(), column));
}

// The item's text changes only when ReplaceRowColumn reports success; a row out of range is
// ignored.
void ColumnListBox::SetColValue(int row, int column, const QString& text) {
  if (row < 0 || row >= count()) return;
  std::string rowText = item(row)->text().toStdString();
  if (ReplaceRowColumn(rowText, columnSeparator_.toStdString(), column, text.toStdString()))
    item(row)->setText(QString::fromStdString(rowText));
}

// Gives 0 for a row out of range, otherwise what CountRowSeparators returns for the row's text.
int ColumnListBox::CountColumns(int row) const {
  if (row < 0 || row >= count()) return 0;
  return CountRowSeparators(item(row)->text().toStdString(), columnSeparator_.toStdString());
}

// Swaps only the texts of rows row−1 and row; other item properties stay where they were. Row 0
// cannot move up.
bool ColumnListBox::MoveItemUp(int row) {
  if (row < 1 || row >= count()) return false;
  // The selection moves first so it stays on the moved item.
  if (currentRow() == row) setCurrentRow(row - 1);
  const QString above = item(row - 1)->text();
  item(row - 1)->setText(item(row)->text());
  item(row)->setText(above);
  return true;
}

// The last row cannot move down.
bool ColumnListBox::MoveItemDown(int row) {
  if (row < 0 || row >= count() - 1) return false;
  if (currentRow() == row) setCurrentRow(row + 1);
  const QString below = item(row + 1)->text();
  item(row + 1)->setText(item(row)->text());
  item(row)->setText(below);
  return true;
}

// A null header changes nothing. Otherwise the widths are replaced, so there are exactly as many
// columns as sections.
void ColumnListBox::FormatColumns(const QHeaderView* header) {
  if (header == nullptr) return;
  columnWidths_.assign(static_cast<std::size_t>(header->count()), 0);
  for (int section = 0; section < header->count(); ++section)
    columnWidths_[static_cast<std::size_t>(section)] = header->sectionSize(section);
  columnsChanged();
}

// Only existing columns can be set; returns false for any other index and leaves the widths as
// they are.
bool ColumnListBox::SetColWidth(int column, int width) {
  if (column < 0 || column >= static_cast<int>(columnWidths_.size())) return false;
  columnWidths_[static_cast<std::size_t>(column)] = std::max(0, width);
  columnsChanged();
  return true;
}

void ColumnListBox::columnsChanged() {
  // Item widths follow the columns, so the view's scroll range has to be laid out again.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

QStringList ColumnListBox::rows() const {
  QStringList texts;
  for (int i = 0; i < count(); ++i) texts << item(i)->text();
  return texts;
}

// Clearing removes the current row, so no row stays selected after new texts are set.
void ColumnListBox::setRows(const QStringList& rows) {
  clear();
  addItems(rows);
}

// The signal is sent before the base class handles the event.
void ColumnListBox::enterEvent(QEnterEvent* event) {
  emit mouseEnter();
  QListWidget::enterEvent(event);
}

void ColumnListBox::leaveEvent(QEvent* event) {
  emit mouseLeave();
  QListWidget::leaveEvent(event);
}

}  // namespace vw::controls
