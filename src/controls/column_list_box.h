#pragma once
// Column list box: each row is one text whose columns are joined by a separator; the columns
// are laid out under a header's sections, shaded by row, and a row marked with the disable
// prefix is written in the disabled font.

#include <QListWidget>
#include <optional>
#include <vector>

#include "control_style.h"

class QHeaderView;

namespace vw::controls {

class ColumnListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit ColumnListBox(QWidget* parent = nullptr);

  QString columnSeparator() const { return columnSeparator_; }
  void setColumnSeparator(const QString& separator);
  int columnDefaultWidth() const { return columnDefaultWidth_; }
  void setColumnDefaultWidth(int width);
  QColor columnSepColor() const { return columnSepColor_; }
  void setColumnSepColor(const QColor& color);
  bool lineColoring() const { return lineColoring_; }
  void setLineColoring(bool on);
  QColor lineColorOdd() const { return lineColorOdd_; }
  void setLineColorOdd(const QColor& color);
  QColor lineColorEven() const { return lineColorEven_; }
  void setLineColorEven(const QColor& color);
  QColor lineColorSelected() const { return lineColorSelected_; }
  void setLineColorSelected(const QColor& color);
  QString disableString() const { return disableString_; }
  void setDisableString(const QString& prefix);
  QColor fontColor() const { return fontColor_; }
  void setFontColor(const QColor& color);
  FontAndColor fontSelected() const;
  void setFontSelected(const FontAndColor& font);
  FontAndColor fontDisabled() const;
  void setFontDisabled(const FontAndColor& font);
  // The list colour (the background of rows when not shaded).
  QColor color() const;
  void setColor(const QColor& color);

  const std::vector<int>& columnWidths() const { return columnWidths_; }

  // Column operations on the rows (rows and columns count from 0).
  QString GetColValue(int row, int column) const;
  void SetColValue(int row, int column, const QString& text);
  int CountColumns(int row) const;
  bool MoveItemUp(int row);
  bool MoveItemDown(int row);
  // One column per header section, each as wide as its section.
  void FormatColumns(const QHeaderView* header);
  bool SetColWidth(int column, int width);

  // The rows' texts in order.
  QStringList rows() const;
  void setRows(const QStringList& rows);

 signals:
  void mouseEnter();
  void mouseLeave();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  friend class ColumnListDelegate;
  void columnsChanged();

  QString columnSeparator_ = QStringLiteral("||");
  int columnDefaultWidth_ = 92;
  QColor columnSepColor_ = ClTeal();
  bool lineColoring_ = false;
  QColor lineColorOdd_;
  QColor lineColorEven_ = Qt::white;
  QColor lineColorSelected_ = Qt::black;
  QString disableString_ = QStringLiteral("<!--");
  QColor fontColor_ = Qt::black;
  std::optional<FontAndColor> fontSelected_;
  std::optional<FontAndColor> fontDisabled_;
  std::vector<int> columnWidths_;
};

}  // namespace vw::controls
