// The controls' rules without pixels: gradient colours, progress fraction and range, the
// numeric edit's filter and value, and the list box's column layout and column operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "gradient_rule.h"
#include "list_columns.h"
#include "num_edit_filter.h"
#include "progress_math.h"

namespace vw::controls {
namespace {

struct ChannelCase {
  int start, end;
  long long step, steps;
  int expected;
};

TEST(ControlsGradientRule, ChannelsRoundHalfToEven) {
  const ChannelCase cases[] = {
      {0, 255, 1, 2, 128},    // 127.5
      {255, 0, 1, 2, 128},    // 127.5 from above: the value is rounded, not the change
      {0, 1, 1, 2, 0},        // 0.5
      {0, 3, 1, 2, 2},        // 1.5
      {0, 5, 1, 2, 2},        // 2.5
      {10, 0, 1, 4, 8},       // 7.5
      {1, 2, 1, 2, 2},        // 1.5
      {0, 255, 10, 20, 128},  // a row in the middle of a 20-pixel face
      {0, 255, 0, 7, 0},     {0, 255, 7, 7, 255}, {40, 40, 3, 9, 40},
  };
  for (const ChannelCase& c : cases) {
    const Rgb color = GradientColor({c.start, 0, 0}, {c.end, 0, 0}, c.step, c.steps);
    EXPECT_EQ(color.r, c.expected) << c.start << "->" << c.end << " " << c.step << "/" << c.steps;
  }
  // Channels are independent, and no steps at all counts as one.
  EXPECT_EQ(GradientColor({0, 100, 255}, {255, 0, 0}, 1, 2), (Rgb{128, 50, 128}));
  EXPECT_EQ(GradientColor({0, 0, 0}, {10, 10, 10}, 0, 0), (Rgb{0, 0, 0}));
}

TEST(ControlsGradientRule, BandsOfEachStyle) {
  const Rgb black{0, 0, 0}, white{255, 255, 255};

  auto horizontal = GradientBands(gsHorizontal, black, white, 4, 3);
  ASSERT_EQ(horizontal.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(horizontal[i].x, i);
    EXPECT_EQ(horizontal[i].width, 1);
    EXPECT_EQ(horizontal[i].height, 3);
  }
  EXPECT_EQ(horizontal[2].color, (Rgb{128, 128, 128}));  // 255 * 2 / 4 = 127.5

  auto vertical = GradientBands(gsVertical, black, white, 3, 2);
  ASSERT_EQ(vertical.size(), 2u);
  EXPECT_EQ(vertical[1].y, 1);
  EXPECT_EQ(vertical[1].width, 3);
  EXPECT_EQ(vertical[1].color, (Rgb{128, 128, 128}));

  // Both sides start at S and meet in the middle: n = ceil(5 / 2) = 3.
  auto horCenter = GradientBands(gsHorCenter, black, white, 5, 1);
  std::vector<int> column(5, -1);
  for (const auto& band : horCenter) column[band.x] = band.color.r;
  EXPECT_EQ(column, (std::vector<int>{0, 85, 170, 85, 0}));

  auto verCenter = GradientBands(gsVerCenter, black, white, 1, 4);
  std::vector<int> row(4, -1);
  for (const auto& band : verCenter) row[band.y] = band.color.r;
  EXPECT_EQ(row, (std::vector<int>{0, 128, 128, 0}));

  // n = min(8, 4) = 4 ellipses after the base fill, each inset by k * w / 2n and k * h / 2n.
  auto ellipse = GradientBands(gsEllipse, black, white, 8, 4);
  ASSERT_EQ(ellipse.size(), 5u);
  EXPECT_FALSE(ellipse[0].ellipse);
  EXPECT_EQ(ellipse[0].color, black);
  EXPECT_TRUE(ellipse[1].ellipse);
  EXPECT_EQ((std::vector<int>{ellipse[2].x, ellipse[2].y, ellipse[2].width, ellipse[2].height}),
            (std::vector<int>{1, 0, 6, 4}));
  EXPECT_EQ((std::vector<int>{ellipse[4].x, ellipse[4].y, ellipse[4].width, ellipse[4].height}),
            (std::vector<int>{3, 1, 2, 2}));
  EXPECT_EQ(ellipse[4].color, (Rgb{191, 191, 191}));  // 255 * 3 / 4 = 191.25

  EXPECT_TRUE(GradientBands(gsVertical, black, white, 0, 10).empty());
  EXPECT_TRUE(GradientBands(gsEllipse, black, white, 10, -1).empty());
}

struct FractionCase {
  double min, max, position;
  int steps;
  double expected;
};

TEST(ControlsProgressMath, FractionSnapsToStepsHalfToEven) {
  const FractionCase cases[] = {
      {0, 100, 51, 40, 0.5},   // round(40 * 0.51) = 20 of 40 steps
      {0, 100, 51, 0, 0.51},   // continuous
      {0, 100, 12.5, 4, 0.0},  // 0.5 step rounds to 0
      {0, 100, 37.5, 4, 0.5},  // 1.5 steps round to 2
      {0, 100, 62.5, 4, 0.5},  // 2.5 steps round to 2
      {0, 100, 100, 20, 1.0}, {0, 100, 0, 20, 0.0},  {0, 0, 0, 20, 0.0},  // Max equal to Min
      {0, 10, 4, 0, 0.4},     {50, 100, 75, 0, 0.5},                      // measured from Min
      {50, 100, 100, 0, 1.0},
  };
  for (const FractionCase& c : cases)
    EXPECT_DOUBLE_EQ(ProgressFraction(c.min, c.max, c.position, c.steps), c.expected)
        << c.min << " " << c.max << " " << c.position << " " << c.steps;
}

TEST(ControlsProgressMath, PositionStaysBetweenMinAndMax) {
  ProgressRange range;
  range.SetPosition(30);  // Max 0 keeps every position at 0
  EXPECT_EQ(range.position(), 0);

  range.SetMax(100);
  range.SetPosition(150);
  EXPECT_EQ(range.position(), 100);
  range.SetPosition(-5);
  EXPECT_EQ(range.position(), 0);

  range.SetPosition(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(range.position(), 0);
  range.SetPosition(std::numeric_limits<double>::infinity());
  EXPECT_EQ(range.position(), 100);

  range.SetPosition(80);
  range.SetMax(60);  // lowering Max pulls the position down
  EXPECT_EQ(range.position(), 60);

  range.SetMin(10);
  range.SetMax(5);  // below Min: Min follows
  EXPECT_EQ(range.min(), 5);
  EXPECT_EQ(range.max(), 5);
  EXPECT_EQ(range.position(), 5);

  range.SetMin(40);  // above Max: Max follows
  EXPECT_EQ(range.max(), 40);
  EXPECT_EQ(range.position(), 40);
}

TEST(ControlsProgressMath, ValueTextUsesDecimalComma) {
  EXPECT_EQ(FormatProgressValue(51, "%"), "51,00%");
  EXPECT_EQ(FormatProgressValue(2.5, ""), "2,50");
  EXPECT_EQ(FormatProgressValue(1234567.891, " kB"), "1234567,89 kB");
  EXPECT_EQ(FormatProgressValue(-0.001, "%"), "0,00%");
  EXPECT_EQ(FormatProgressValue(-3.25, "%"), "-3,25%");

  EXPECT_EQ(StepSeparatorOffset(20, 40, 150), 75);
  EXPECT_EQ(StepSeparatorOffset(1, 3, 100), 33);
  EXPECT_EQ(StepSeparatorOffset(1, 0, 100), 0);
}

TEST(ControlsNumEditFilter, KeysAllowedByPosition) {
  struct KeyCase {
    char32_t key;
    int position;
    bool accepted;
  };
  const KeyCase cases[] = {
      {U'5', 0, true},  {U'0', 7, true},  {U'-', 0, true},       {U'+', 0, true},
      {U'-', 1, false}, {U'+', 3, false}, {U'a', 0, false},      {U' ', 0, false},
      {U'.', 1, false}, {U',', 1, false}, {U'\u0663', 0, false},  // Arabic-Indic three
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(NumEditAcceptsChar(c.key, c.position), c.accepted)
        << static_cast<std::uint32_t>(c.key) << " at " << c.position;
}

TEST(ControlsNumEditFilter, WholeTextKeepsWhatTypingWouldKeep) {
  EXPECT_EQ(FilterNumEditText("-12a3"), "-123");
  EXPECT_EQ(FilterNumEditText("1-2"), "12");
  EXPECT_EQ(FilterNumEditText("+-5"), "+5");
  EXPECT_EQ(FilterNumEditText("a-5"), "5");  // the sign was not the first character
  EXPECT_EQ(FilterNumEditText("\xE2\x80\x93"
                              "5"),
            "5");  // en dash is not a minus
  EXPECT_EQ(FilterNumEditText("1 024"), "1024");
  EXPECT_EQ(FilterNumEditText(""), "");
}

TEST(ControlsNumEditFilter, ValueIsA64BitIntegerOrZero) {
  struct ValueCase {
    const char* text;
    std::int64_t value;
  };
  const ValueCase cases[] = {
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", 0},  // out of range
      {"12a", 0},
      {"+-5", 0},
      {" 5", 0},
      {"4294967296", 4294967296LL},  // beyond 32 bits
  };
  for (const ValueCase& c : cases) EXPECT_EQ(NumEditValue(c.text), c.value) << c.text;
}

TEST(ControlsListColumns, PiecesAreWrittenInsideTheirColumns) {
  // Two known columns of 170: a from 1 clipped at 168, b from 171 clipped at 338, and the
  // text after the last separator from 340, unclipped.
  EXPECT_EQ(LayoutListRow("a||b||c", "||", {170, 170}, 92),
            (std::vector<ListPiece>{{"a", 1, 168}, {"b", 171, 338}, {"c", 340, -1}}));
  EXPECT_EQ(ColumnLineOffsets({170, 170}), (std::vector<int>{169, 339}));

  // Beyond the known columns each piece takes the default width and is not clipped.
  EXPECT_EQ(
      LayoutListRow("a||b||c||d", "||", {170}, 92),
      (std::vector<ListPiece>{{"a", 1, 168}, {"b", 171, -1}, {"c", 263, -1}, {"d", 354, -1}}));

  // A row ending in the separator has nothing after it to write.
  EXPECT_EQ(LayoutListRow("x||y||", "||", {50, 50}, 92),
            (std::vector<ListPiece>{{"x", 1, 48}, {"y", 51, 98}}));
  EXPECT_EQ(LayoutListRow("", "||", {50}, 92), std::vector<ListPiece>{});
  EXPECT_EQ(LayoutListRow("||", "||", {50}, 92), (std::vector<ListPiece>{{"", 1, 48}}));
  EXPECT_EQ(LayoutListRow("plain *.bak", "||", {}, 92),
            (std::vector<ListPiece>{{"plain *.bak", 0, -1}}));
  EXPECT_EQ(LayoutListRow("a||b", "", {50}, 92), (std::vector<ListPiece>{{"a||b", 0, -1}}));
  EXPECT_TRUE(ColumnLineOffsets({}).empty());
}

TEST(ControlsListColumns, ColumnOperationsOnOneRow) {
  const std::string item = "/src||/dst||Defined Interval||168:00:00||01.02.2024 10:00:00||";
  EXPECT_EQ(RowColumnValue(item, "||", 0), "/src");
  EXPECT_EQ(RowColumnValue(item, "||", 2), "Defined Interval");
  EXPECT_EQ(RowColumnValue(item, "||", 4), "01.02.2024 10:00:00");
  EXPECT_EQ(RowColumnValue(item, "||", 5), "");
  EXPECT_EQ(RowColumnValue(item, "||", 6), "");
  EXPECT_EQ(RowColumnValue(item, "||", -1), "");
  EXPECT_EQ(RowColumnValue("a||b", "||", 1), "b");
  EXPECT_EQ(RowColumnValue("a||b", "||", 2), "");
  EXPECT_EQ(CountRowSeparators(item, "||"), 5);
  EXPECT_EQ(CountRowSeparators("a|||b", "||"), 2);  // each search starts one past the last find
  EXPECT_EQ(CountRowSeparators("", "||"), 0);

  std::string row = item;
  EXPECT_TRUE(ReplaceRowColumn(row, "||", 4, "now"));
  EXPECT_EQ(row, "/src||/dst||Defined Interval||168:00:00||now||");
  EXPECT_TRUE(ReplaceRowColumn(row, "||", 0, "/other"));
  EXPECT_EQ(row, "/other||/dst||Defined Interval||168:00:00||now||");

  row = "s||t||Manual||0:0:0||old";  // no trailing separator: one is added
  EXPECT_TRUE(ReplaceRowColumn(row, "||", 4, "new"));
  EXPECT_EQ(row, "s||t||Manual||0:0:0||new||");

  row = "a||b";
  EXPECT_FALSE(ReplaceRowColumn(row, "||", 4, "new"));
  EXPECT_EQ(row, "a||b");
  EXPECT_FALSE(ReplaceRowColumn(row, "||", -1, "new"));
  EXPECT_EQ(row, "a||b");
}

}  // namespace
}  // namespace vw::controls
