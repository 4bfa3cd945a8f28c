// The styled controls as widgets: their behaviour under mouse and keys, and each painted
// once offscreen with a pixel checked where its look is fixed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <typeinfo>

#include "column_list_box.h"
#include "gradient_button.h"
#include "gradient_panel.h"
#include "gradient_rule.h"
#include "log_memo.h"
#include "styled_check_box.h"
#include "styled_edit.h"
#include "styled_label.h"
#include "styled_progress_bar.h"

namespace vw::controls {
namespace {

// Paints the widget into an image through grab(), which also works for a widget that was never
// shown, so each pixel check reads what the paint code drew at the widget's current size.
QImage Render(QWidget& widget) {
  return widget.grab().toImage();
}

// Goes through ToRgb so that the result compares directly with GradientColor's Rgb values and with
// the Rgb literals in the tests.
Rgb PixelAt(const QImage& image, int x, int y) {
  return ToRgb(image.pixelColor(x, y));
}

// The number of pixels in `area` that are exactly `color`.
int CountColor(const QImage& image, const QRect& area, const QColor& color) {
  // QRect's right() and bottom() are inclusive, so the loops cover the whole area: QRect(0, 0, 10,
  // 17) visits x 0..9 and y 0..16, 170 pixels. rgb() sets alpha to opaque, so only the three
  // channels are compared.
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y).rgb() == color.rgb()) ++count;
  return count;
}

// Sends the event straight to the widget at local point (1, 1), with the global point mapped from
// it, so no real cursor is needed. sendEvent is synchronous, so the hover state can be checked on
// the next line.
void SendEnter(QWidget& widget) {
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(&widget, &enter);
}

// A bare Leave event, sent synchronously like SendEnter, so the state after it can be checked at
// once.
void SendLeave(QWidget& widget) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&widget, &leave);
}

// A 16-pixel bold font gives text enough pixels for the "more than 10 pixels of this colour"
// checks. A pixel size does not depend on the screen's resolution.
QFont BigBold() {
  QFont font;
  font.setPixelSize(16);
  font.setBold(true);
  return font;
}

TEST(ControlsGrButton, FaceFollowsStateAndClickRaisesOnClick) {
  GradientButton button;
  button.resize(80, 24);
  EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);  // the keyboard reaches every button
  EXPECT_EQ(button.faceColor(), ClBtnFace());
  EXPECT_EQ(button.gradientEnd(), QColor(Qt::white));
  EXPECT_EQ(button.gradientStyle(), gsVertical);
  EXPECT_TRUE(button.elliptic());
  EXPECT_EQ(button.cornerRadius(), 5);

  // The spy counts clicked emissions from here on, so the press and release below must yield
  // exactly one.
  QSignalSpy clicks(&button, &GradientButton::clicked);
  // Hovering alone changes the face to the hover grey before any button is pressed.
  SendEnter(button);
  EXPECT_EQ(button.faceColor(), QColor(192, 192, 192));
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(button.faceColor(), QColor(128, 128, 128));
  // The release falls inside the 80 x 24 button, so it counts as a click, and the face returns to
  // the hover grey because the mouse is still inside.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(button.faceColor(), QColor(192, 192, 192));
  SendLeave(button);
  EXPECT_EQ(button.faceColor(), ClBtnFace());

  // Released outside: no click.
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
  // x = 200 lies outside the 80-pixel-wide button, so releasing there must not add a click.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_EQ(clicks.count(), 1);

  // The disabled colour is set before disabling, and the face takes it at once.
  button.setColorDisabled(QColor(1, 2, 3));
  button.setEnabled(false);
  EXPECT_EQ(button.faceColor(), QColor(1, 2, 3));
}

TEST(ControlsGrButton, PaintsGradientThenBorder) {
  GradientButton button;
  button.resize(40, 20);
  // Square corners and no border leave every pixel of the face on the plain vertical gradient, one
  // band per row.
  button.setElliptic(false);
  button.setColor(Qt::black);
  button.setGradientEnd(Qt::white);
  button.setBorderWidth(0);
  QImage image = Render(button);
  // Row 0 is step 0 of 20, so it gets the start colour exactly.
  EXPECT_EQ(PixelAt(image, 20, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(image, 20, 10), (Rgb{128, 128, 128}));  // 255 * 10 / 20, half to even
  // The last row is step 19 of 20, so the face never reaches the pure end colour.
  EXPECT_EQ(PixelAt(image, 20, 19), GradientColor({0, 0, 0}, {255, 255, 255}, 19, 20));

  // Flipping swaps the ends, so the top row now shows the end colour, white.
  button.setGradinetFlip(true);
  image = Render(button);
  EXPECT_EQ(PixelAt(image, 20, 0), (Rgb{255, 255, 255}));

  // The border is drawn over the face, along the outline.
  button.setGradinetFlip(false);
  // A 2-pixel border covers rows 0 and 1 over the face. Row 2 still shows gradient step 2 of 20.
  button.setBorderWidth(2);
  button.setColorBorder(QColor(0, 0, 255));
  image = Render(button);
  EXPECT_EQ(PixelAt(image, 20, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(PixelAt(image, 20, 1), (Rgb{0, 0, 255}));
  EXPECT_EQ(PixelAt(image, 20, 2), GradientColor({0, 0, 0}, {255, 255, 255}, 2, 20));

  // Rounded: the corner lies outside the outline, so neither face nor border covers it.
  button.setElliptic(true);
  // With radius 8 the pixel at (0, 0) lies outside the rounded outline, while the middle of the
  // top edge is still on the border.
  button.setCornerRadius(8);
  image = Render(button);
  EXPECT_NE(PixelAt(image, 0, 0), (Rgb{0, 0, 255}));
  EXPECT_NE(PixelAt(image, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(image, 20, 0), (Rgb{0, 0, 255}));

  // A caption and a lamp draw without trouble; the caption shows in its colour.
  button.setCaption("Apply Settings");
  button.setFont(BigBold());
  button.setFontColor(QColor(255, 0, 255));
  // Equal start and end make the face solid, so (100, 4), below the 2-pixel border and above the
  // caption, must be exactly ConfirmColor.
  button.setColor(ConfirmColor());
  button.setGradientEnd(ConfirmColor());
  button.setLedExists(true);
  button.resize(200, 30);
  image = Render(button);
  // Magenta is used for nothing else on this button, so more than 10 magenta pixels means the
  // caption was drawn in its font colour.
  EXPECT_GT(CountColor(image, QRect(0, 0, 200, 30), QColor(255, 0, 255)), 10);
  EXPECT_EQ(PixelAt(image, 100, 4), ToRgb(ConfirmColor()));
}

TEST(ControlsGradientPanel, DefaultsAndFill) {
  GradientPanel panel;
  EXPECT_EQ(panel.colorEnd(), QColor(255, 0, 0));
  EXPECT_EQ(panel.gradientStyle(), gsHorCenter);
  EXPECT_FALSE(panel.autoHide());

  // A 10-pixel-wide horizontal gradient from black to the default red end gives one column band
  // per x.
  panel.resize(10, 17);
  panel.setColorStart(Qt::black);
  panel.setGradientStyle(gsHorizontal);
  QImage image = Render(panel);
  EXPECT_EQ(PixelAt(image, 0, 8), (Rgb{0, 0, 0}));
  // x = 5: 255 * 5 / 10 = 127.5, rounded half to even to 128.
  EXPECT_EQ(PixelAt(image, 5, 8), (Rgb{128, 0, 0}));   // 255 * 5 / 10
  // x = 9: 229.5 rounds to the even 230. Horizontal bands run the full height, so row 16 matches
  // row 8.
  EXPECT_EQ(PixelAt(image, 9, 16), (Rgb{230, 0, 0}));  // 229.5

  // Equal start and end: a solid fill.
  panel.setGradientStyle(gsEllipse);
  panel.setColorEnd(Qt::black);
  image = Render(panel);
  EXPECT_EQ(CountColor(image, QRect(0, 0, 10, 17), Qt::black), 170);
}

TEST(ControlsProgressBar, FractionAndValueText) {
  StyledProgressBar bar;
  EXPECT_EQ(bar.size(), QSize(150, 18));
  EXPECT_EQ(bar.steps(), 20);
  // Max still holds its default, so the position is clamped to it.
  bar.setPosition(50);  // Max 0 keeps every position at 0
  EXPECT_EQ(bar.position(), 0);
  EXPECT_EQ(bar.fraction(), 0);

  bar.setMax(100);
  bar.setSteps(40);
  // 51 of 100 with 40 steps: round(40 * 0.51) = round(20.4) = 20, so the fraction is 20 / 40 =
  // 0.5.
  bar.setPosition(51);
  EXPECT_DOUBLE_EQ(bar.fraction(), 0.5);  // 20 of 40 steps
  // 250 is above Max 100, so it is clamped to 100 and the bar is full.
  bar.setPosition(250);
  EXPECT_EQ(bar.position(), 100);
  EXPECT_DOUBLE_EQ(bar.fraction(), 1.0);

  bar.setCaption("Copying..");
  EXPECT_EQ(bar.displayText(), "Copying..");
  bar.setPosition(51);
  // With value-as-text the caption is replaced by the position with two decimals and a decimal
  // comma, followed by the added text.
  bar.setValueAsText(true);
  EXPECT_EQ(bar.displayText(), "51,00%");
  // The added text takes the place of the percent sign, giving "51,00 done".
  bar.setAddToText(" done");
  EXPECT_EQ(bar.displayText(), "51,00 done");
}

TEST(ControlsProgressBar, PaintsFilledPartThenBack) {
  StyledProgressBar bar;
  bar.resize(160, 18);
  bar.setMax(100);
  bar.setSteps(40);  // separators every 4 pixels
  bar.setColorBack(Qt::black);
  bar.setColorBorder(QColor(128, 128, 128));
  bar.setPosition(51);
  // Fraction 0.5 of a 160-pixel bar fills the left 80 pixels.
  QImage image = Render(bar);
  // The fill colour comes from a green-to-red gradient over the whole width, so x = 70 is step 70
  // of 160, not a step of the filled part.
  EXPECT_EQ(PixelAt(image, 70, 9), GradientColor({0, 255, 0}, {255, 0, 0}, 70, 160));
  // x = 90 lies past the 80 filled pixels, so it shows the back colour.
  EXPECT_EQ(PixelAt(image, 90, 9), (Rgb{0, 0, 0}));
  // Separator 20 of 40 sits at 20 * 160 / 40 = 80 and is drawn in the border colour.
  EXPECT_EQ(PixelAt(image, 80, 9), (Rgb{128, 128, 128}));  // separator 20 of 40
  EXPECT_EQ(PixelAt(image, 2, 0), (Rgb{128, 128, 128}));   // border

  // Bold white caption over it.
  bar.setFont(BigBold());
  bar.setFontColor(Qt::white);
  bar.setCaption("Downloading");
  image = Render(bar);
  // White is not used elsewhere in this bar, so more than 10 white pixels in the inner rows means
  // the caption was drawn.
  EXPECT_GT(CountColor(image, QRect(0, 1, 160, 16), Qt::white), 10);

  // Vertical bars fill from the bottom.
  bar.setVertical(true);
  // No steps gives a continuous fraction, and the empty caption keeps text out of the pixel
  // checks.
  bar.setSteps(0);
  bar.setCaption("");
  bar.resize(18, 100);
  // 30 of 100 fills the bottom 30 rows of the 100-pixel bar, rows 70 to 99.
  bar.setPosition(30);
  image = Render(bar);
  // Row 20 lies in the unfilled top, so it shows the back colour.
  EXPECT_EQ(PixelAt(image, 9, 20), (Rgb{0, 0, 0}));
  // The vertical gradient is indexed by y from the top, so row 90 is step 90 of 100.
  EXPECT_EQ(PixelAt(image, 9, 90), GradientColor({0, 255, 0}, {255, 0, 0}, 90, 100));
}

TEST(ControlsLabel, HoverColourComesAndGoes) {
  StyledLabel label;
  // The caption must be set before sizeHint is used below, so that the label has room to draw it.
  label.setCaption("www.vaultwick.example");
  label.setFontColor(QColor(255, 0, 255));
  EXPECT_EQ(label.colorMouse(), QColor(0, 0, 255));
  EXPECT_EQ(label.shadowOffset(), -2);
  SendEnter(label);
  // While the mouse is over the label, the text uses the mouse colour in place of the font colour.
  EXPECT_EQ(label.currentTextColor(), QColor(0, 0, 255));
  SendLeave(label);
  EXPECT_EQ(label.currentTextColor(), QColor(255, 0, 255));

  QSignalSpy clicks(&label, &StyledLabel::clicked);
  // Sizing to the hint puts (3, 3) on the caption, so the click lands inside the label.
  label.resize(label.sizeHint());
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(clicks.count(), 1);

  label.setFont(BigBold());
  label.setShadow(true);
  // The shadow is drawn in cyan at its offset, so both magenta text pixels and cyan shadow pixels
  // must show.
  label.setFontShadow({BigBold(), QColor(0, 255, 255)});
  label.resize(label.sizeHint());
  QImage image = Render(label);
  const QRect all(QPoint(0, 0), image.size());
  EXPECT_GT(CountColor(image, all, QColor(255, 0, 255)), 10);
  EXPECT_GT(CountColor(image, all, QColor(0, 255, 255)), 10);

  // A 90-degree angle changes the size hint, so the label is resized again before the text is
  // checked.
  label.setAngle(90);
  label.resize(label.sizeHint());
  image = Render(label);
  EXPECT_GT(CountColor(image, QRect(QPoint(0, 0), image.size()), QColor(255, 0, 255)), 10);
}

TEST(ControlsMemo, LogPaneBehaviour) {
  LogMemo memo;
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo.maxLines(), 0);

  memo.resize(200, 100);
  // Showing the memo and processing events lets layout set the scroll bar ranges. Before that the
  // maximum stays at 0 and the scroll checks would not mean anything.
  memo.show();
  for (int i = 0; i < 200; ++i) memo.appendPlainText(QString("line %1").arg(i));
  QApplication::processEvents();
  // maxLines 0 keeps every appended line.
  EXPECT_EQ(memo.document()->blockCount(), 200);  // no limit
  memo.ScrollToBottom();
  EXPECT_GT(memo.verticalScrollBar()->value(), 0);
  EXPECT_EQ(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
  memo.ScrollToTop();
  EXPECT_EQ(memo.verticalScrollBar()->value(), 0);

  // Hovering changes nothing while the mouse-over colour equals the normal one.
  const QColor normal = memo.palette().color(QPalette::Base);
  SendEnter(memo);
  EXPECT_EQ(memo.palette().color(QPalette::Base), normal);
  // The mouse is still inside after SendEnter, so the new mouse-over colour applies at once.
  memo.setMouseOverColor(QColor(10, 20, 30));
  EXPECT_EQ(memo.palette().color(QPalette::Base), QColor(10, 20, 30));
  SendLeave(memo);
  EXPECT_EQ(memo.palette().color(QPalette::Base), normal);

  memo.clear();
  EXPECT_EQ(memo.lineCount(), 0);
  for (int i = 0; i < 4; ++i) memo.appendPlainText(QString("line %1").arg(i));
  EXPECT_EQ(memo.lineCount(), 4);
  // Removes whole lines from the top. Asking for more lines than remain, as below, empties the
  // memo.
  memo.DeleteFirstLines(1);
  EXPECT_EQ(memo.toPlainText(), "line 1\nline 2\nline 3");
  memo.DeleteFirstLines(2);
  EXPECT_EQ(memo.toPlainText(), "line 3");
  memo.DeleteFirstLines(5);
  EXPECT_EQ(memo.lineCount(), 0);

  // With a limit of 3, appending five lines keeps only the last three.
  memo.setMaxLines(3);
  memo.clear();
  for (int i = 0; i < 5; ++i) memo.appendPlainText(QString("line %1").arg(i));
  EXPECT_EQ(memo.toPlainText(), "line 2\nline 3\nline 4");

  memo.setFontColor(QColor(255, 0, 255));
  memo.setFont(BigBold());
  const QImage image = Render(memo);
  EXPECT_GT(CountColor(image, QRect(QPoint(0, 0), image.size()), QColor(255, 0, 255)), 10);
}

TEST(ControlsNumEdit, TypingKeepsDigitsAndALeadingSign) {
  StyledEdit edit;
  edit.setMode(mNumEdit);
  // A sign is accepted at position 0, so "-5" is kept whole and reads as -5.
  QTest::keyClicks(&edit, "-5");
  EXPECT_EQ(edit.text(), "-5");
  EXPECT_EQ(edit.asInteger(), -5);

  edit.clear();
  // The minus comes at position 1 and is dropped.
  QTest::keyClicks(&edit, "5-");
  EXPECT_EQ(edit.text(), "5");
  // Letters, the space, the dot and the comma are all dropped, so only the digits are appended.
  QTest::keyClicks(&edit, "1a2 .3,x");
  EXPECT_EQ(edit.text(), "5123");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "512");
  // Home moves the cursor to position 0, so a plus is accepted there even in front of existing
  // text.
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClicks(&edit, "+");
  EXPECT_EQ(edit.text(), "+512");

  edit.clear();
  EXPECT_EQ(edit.asInteger(), 0);
  // The smallest 64-bit value is written as an expression because the literal 9223372036854775808
  // does not fit in long long.
  edit.setAsInteger(-9223372036854775807LL - 1);
  EXPECT_EQ(edit.text(), "-9223372036854775808");
  edit.setAsInteger(1024);
  EXPECT_EQ(edit.asInteger(), 1024);

  // Enter filters text that came in some other way.
  edit.setText("1x-2");
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(edit.text(), "12");

  // With the range on, Enter also clamps the value, so 25 becomes the maximum 10.
  edit.setValueRange(true);
  edit.setValueMin(0);
  edit.setValueMax(10);
  edit.setText("25");
  QTest::keyClick(&edit, Qt::Key_Enter);
  EXPECT_EQ(edit.text(), "10");

  // Text mode takes anything.
  StyledEdit text;
  // A StyledEdit left in its default mode takes any character, a sign in the middle included.
  QTest::keyClicks(&text, "a-b");
  EXPECT_EQ(text.text(), "a-b");
}

TEST(ControlsNumEdit, BackgroundFollowsHover) {
  StyledEdit edit;
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::white));
  SendEnter(edit);
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(255, 255, 0));
  SendLeave(edit);
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::white));
  edit.resize(80, 22);
  edit.setText("1");
  // After the mouse has left, the background drawn at (60, 11), to the right of the short text, is
  // the white out colour.
  EXPECT_EQ(PixelAt(Render(edit), 60, 11), (Rgb{255, 255, 255}));  // ColorOut
}

TEST(ControlsNumEdit, FocusColourAndLeavingFilters) {
  // Focus only moves inside an active window, so both edits are children of one window that is
  // shown and waited on.
  QWidget window;
  auto* first = new StyledEdit(&window);
  auto* second = new StyledEdit(&window);
  first->setMode(mNumEdit);
  second->move(0, 40);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  first->setFocus();
  ASSERT_TRUE(first->hasFocus());
  // An edit with the focus shows the green focus background.
  EXPECT_EQ(first->palette().color(QPalette::Base), QColor(0, 255, 0));
  first->setText("1x-2");
  // Moving focus away from the numeric edit filters its text, just as Enter does.
  second->setFocus();
  EXPECT_EQ(first->text(), "12");
  SendLeave(*first);  // the platform's cursor may rest over it
  EXPECT_EQ(first->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(ControlsCheckBox, ClickTogglesThenRaisesOnClickButCodeRaisesNothing) {
  StyledCheckBox box;
  box.setCaption("Start backup tool on Windows start-up (minimized)");
  box.resize(300, 20);
  QSignalSpy clicks(&box, &StyledCheckBox::clicked);

  // Setting the state from code emits no clicked signal.
  box.setChecked(true);
  box.setChecked(false);
  EXPECT_EQ(clicks.count(), 0);

  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_TRUE(box.checked());
  EXPECT_TRUE(clicks.at(0).at(0).toBool());  // the new state
  // A click on the caption at x = 100 toggles the box just as a click on the mark does.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(100, 10));
  ASSERT_EQ(clicks.count(), 2);
  EXPECT_FALSE(box.checked());
  EXPECT_FALSE(clicks.at(1).at(0).toBool());

  box.setReadOnly(true);
  // A read-only box ignores the click and keeps its state.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_FALSE(box.checked());
}

TEST(ControlsCheckBox, PaintsOutlineAndTick) {
  StyledCheckBox box;
  box.resize(120, 20);
  // An opaque box paints its own background, so the pixels read below come only from the box's
  // painting.
  box.setTransparent(false);
  const QRect mark = box.markRect();
  EXPECT_EQ(mark.size(), QSize(10, 10));
  const int middle = mark.center().y();

  QImage image = Render(box);
  // Unchecked, the red outline runs along both side edges of the 10 x 10 mark.
  EXPECT_EQ(PixelAt(image, mark.left(), middle), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(image, mark.right(), middle), (Rgb{255, 0, 0}));

  box.setChecked(true);
  image = Render(box);
  EXPECT_NE(PixelAt(image, mark.left(), middle), (Rgb{255, 0, 0}));  // the outline shrank
  // Checked, the outline is drawn 2 pixels in from the mark's edges, and the tick is drawn in
  // green inside it.
  EXPECT_EQ(PixelAt(image, mark.left() + 2, mark.top() + 2), (Rgb{255, 0, 0}));
  EXPECT_GT(CountColor(image, mark, QColor(0, 128, 0)), 3);  // the tick

  // With right alignment the mark moves right of the caption.
  box.setAlignment(Qt::AlignRight);
  // Right alignment puts the mark's right edge at 118 in the 120-pixel box.
  EXPECT_EQ(box.markRect().right(), 118);
}

// A window holding the three controls the keyboard presses, active, so that focus and
// mnemonics work as on a desktop.
struct KeyboardWindow {
  KeyboardWindow() {
    // "&&" shows a literal ampersand, and "&C" makes C the button's mnemonic.
    button->setCaption("Fish && &Chips");
    box->setCaption("Keep &old");
    link->setCaption("https://example.org/");
    link->setFocusPolicy(Qt::StrongFocus);  // as the about box's link
    button->setGeometry(4, 4, 100, 24);
    box->setGeometry(4, 32, 200, 20);
    link->setGeometry(4, 56, 200, 20);
    window.resize(220, 80);
    window.show();
    window.activateWindow();
  }
  // window is declared before the control pointers, so it is built first. The initialisers that
  // parent the controls to it depend on this, and as children they are deleted with the window.
  QWidget window;
  GradientButton* button = new GradientButton(&window);
  StyledCheckBox* box = new StyledCheckBox(&window);
  StyledLabel* link = new StyledLabel(&window);
};

TEST(ControlsKeyboard, SpaceAndEnterPressTheFocusedControl) {
  KeyboardWindow w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  QSignalSpy buttonClicks(w.button, &GradientButton::clicked);
  QSignalSpy boxClicks(w.box, &StyledCheckBox::clicked);
  QSignalSpy linkClicks(w.link, &StyledLabel::clicked);
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Each control is pressed once by every key press that counts, so all three spies must reach
    // the same running total.
    int counts;  // how often each control is pressed by it
  };
  const Press presses[] = {{Qt::Key_Space, Qt::NoModifier, 1},
                           {Qt::Key_Return, Qt::NoModifier, 1},
                           {Qt::Key_Enter, Qt::KeypadModifier, 1},
                           {Qt::Key_Space, Qt::ControlModifier, 0},
                           {Qt::Key_A, Qt::NoModifier, 0}};
  int expected = 0;
  for (const Press& press : presses) {
    expected += press.counts;
    for (QWidget* control : {static_cast<QWidget*>(w.button), static_cast<QWidget*>(w.box),
                             static_cast<QWidget*>(w.link)}) {
      // The focus reason is TabFocusReason, as when focus comes from the keyboard.
      control->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(control->hasFocus());
      QTest::keyClick(control, press.key, press.modifiers);
    }
    EXPECT_EQ(buttonClicks.count(), expected) << press.key;
    EXPECT_EQ(boxClicks.count(), expected) << press.key;
    EXPECT_EQ(linkClicks.count(), expected) << press.key;
  }
  // Space, Return and keypad Enter each toggled the box, so three toggles from unchecked leave it
  // checked.
  EXPECT_TRUE(w.box->checked());  // toggled three times

  // Tab walks from one to the next in their order.
  w.button->setFocus(Qt::TabFocusReason);
  // Tab is sent to the window, and focus moves in the order the controls were created.
  QTest::keyClick(&w.window, Qt::Key_Tab);
  EXPECT_TRUE(w.box->hasFocus());
  QTest::keyClick(&w.window, Qt::Key_Tab);
  EXPECT_TRUE(w.link->hasFocus());
}

TEST(ControlsKeyboard, FocusFrameShowsOnlyWithTheFocus) {
  KeyboardWindow w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  for (QWidget* control : {static_cast<QWidget*>(w.button), static_cast<QWidget*>(w.box),
                           static_cast<QWidget*>(w.link)}) {
    // Focus is moved to the window first, so the image taken next shows the control without its
    // focus frame.
    w.window.setFocus();
    const QImage without = Render(*control);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_NE(Render(*control), without) << typeid(*control).name();
  }
}

TEST(ControlsKeyboard, MnemonicsPressButtonsAndCaptionsNameThem) {
  KeyboardWindow w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  // The button's name drops the mnemonic marker and turns "&&" into "&". The check box keeps its
  // caption as written.
  EXPECT_EQ(w.button->accessibleName(), "Fish & Chips");
  EXPECT_EQ(w.box->accessibleName(), "Keep &old");  // a check box caption is plain text
  EXPECT_EQ(w.link->accessibleName(), "https://example.org/");
  QSignalSpy clicks(w.button, &GradientButton::clicked);
  // Alt+C matches the "&C" mnemonic, so the button is pressed once and takes the focus.
  QTest::keyClick(&w.window, Qt::Key_C, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_TRUE(w.button->hasFocus());
  // A caption without the letter, or a hidden or disabled button, takes no key.
  w.button->setCaption("Fish");
  QTest::keyClick(&w.window, Qt::Key_C, Qt::AltModifier);
  w.button->setCaption("&Chips");
  w.button->setEnabled(false);
  QTest::keyClick(&w.window, Qt::Key_C, Qt::AltModifier);
  w.button->setEnabled(true);
  w.button->hide();
  QTest::keyClick(&w.window, Qt::Key_C, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 1);
}

template <typename Control>
void ExpectEnterAndLeaveSignals() {
  Control control;
  QSignalSpy enters(&control, &Control::mouseEnter);
  QSignalSpy leaves(&control, &Control::mouseLeave);
  SendEnter(control);
  SendLeave(control);
  EXPECT_EQ(enters.count(), 1) << typeid(Control).name();
  EXPECT_EQ(leaves.count(), 1) << typeid(Control).name();
}

TEST(ControlsAll, RaiseMouseEnterAndLeave) {
  ExpectEnterAndLeaveSignals<GradientButton>();
  ExpectEnterAndLeaveSignals<GradientPanel>();
  ExpectEnterAndLeaveSignals<StyledProgressBar>();
  ExpectEnterAndLeaveSignals<StyledLabel>();
  ExpectEnterAndLeaveSignals<LogMemo>();
  ExpectEnterAndLeaveSignals<StyledEdit>();
  ExpectEnterAndLeaveSignals<StyledCheckBox>();
  ExpectEnterAndLeaveSignals<ColumnListBox>();
}

class ControlsListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.resize(400, 200);
    list.setFont(BigBold());
    list.addItems({"a||b||", "c||d||", "<!--e||f||", "g||h||"});
    // No columns exist before FormatColumns, so this call has nothing to change.
    list.SetColWidth(0, 1);  // no columns yet
    // The header and its model are local to SetUp and are destroyed when it returns. The list must
    // keep its own copy of the widths, which ColumnsComeFromTheHeader checks.
    QHeaderView header(Qt::Horizontal);
    QStandardItemModel model(0, 2);
    header.setModel(&model);
    header.resizeSection(0, 170);
    header.resizeSection(1, 170);
    list.FormatColumns(&header);
  }

  // Showing the list and processing events lays out the items before the viewport, where rows are
  // drawn, is grabbed.
  QImage Show() {
    list.show();
    QApplication::processEvents();
    return list.viewport()->grab().toImage();
  }

  QRect RowRect(int row) { return list.visualItemRect(list.item(row)); }

  ColumnListBox list;
};

TEST_F(ControlsListBoxTest, ColumnsComeFromTheHeader) {
  EXPECT_EQ(list.columnWidths(), (std::vector<int>{170, 170}));
  EXPECT_TRUE(list.SetColWidth(1, 60));
  EXPECT_EQ(list.columnWidths(), (std::vector<int>{170, 60}));
  // Column 2 does not exist among the two columns, and -1 is out of range, so both calls fail and
  // leave the widths as they were.
  EXPECT_FALSE(list.SetColWidth(2, 60));
  EXPECT_FALSE(list.SetColWidth(-1, 60));
  EXPECT_EQ(list.columnWidths(), (std::vector<int>{170, 60}));
}

TEST_F(ControlsListBoxTest, ColumnOperations) {
  EXPECT_EQ(list.GetColValue(1, 1), "d");
  EXPECT_EQ(list.GetColValue(1, 2), "");
  // Row 4 is past the four items, so the result is empty and no error is raised.
  EXPECT_EQ(list.GetColValue(4, 0), "");
  // "a||b||" has two separators, so CountColumns gives 2.
  EXPECT_EQ(list.CountColumns(0), 2);
  list.SetColValue(1, 1, "D");
  EXPECT_EQ(list.item(1)->text(), "c||D||");
  // An unknown row or column leaves the item text unchanged.
  list.SetColValue(9, 1, "x");
  list.SetColValue(1, 5, "x");
  EXPECT_EQ(list.item(1)->text(), "c||D||");

  list.setCurrentRow(1);
  EXPECT_TRUE(list.MoveItemUp(1));
  EXPECT_EQ(list.rows(), (QStringList{"c||D||", "a||b||", "<!--e||f||", "g||h||"}));
  EXPECT_EQ(list.currentRow(), 0);  // the selection stays on the moved item
  // Row 0 cannot move up, and MoveItemDown below refuses the last row and rows past the end.
  EXPECT_FALSE(list.MoveItemUp(0));
  EXPECT_TRUE(list.MoveItemDown(0));
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_EQ(list.item(1)->text(), "c||D||");
  EXPECT_FALSE(list.MoveItemDown(3));
  EXPECT_FALSE(list.MoveItemDown(7));
  EXPECT_TRUE(list.MoveItemDown(2));  // not the selected row: the selection stays put
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_EQ(list.rows(), (QStringList{"a||b||", "c||D||", "g||h||", "<!--e||f||"}));
}

TEST_F(ControlsListBoxTest, PaintsShadedRowsSeparatorLinesAndSelection) {
  list.setLineColoring(true);
  list.setLineColorOdd(QColor(200, 200, 0));
  list.setFontDisabled({BigBold(), QColor(255, 0, 255)});
  list.setCurrentRow(3);
  QImage image = Show();

  const QRect row0 = RowRect(0), row1 = RowRect(1), row2 = RowRect(2), row3 = RowRect(3);
  const int y0 = row0.center().y();
  // Column lines are drawn at 169 and 339, one pixel left of each column end 170 and 340, in teal.
  EXPECT_EQ(PixelAt(image, 169, y0), (Rgb{0, 128, 128}));  // column lines
  EXPECT_EQ(PixelAt(image, 339, y0), (Rgb{0, 128, 128}));
  EXPECT_EQ(PixelAt(image, 300, y0), (Rgb{255, 255, 255}));               // even row
  EXPECT_EQ(PixelAt(image, 300, row1.center().y()), (Rgb{200, 200, 0}));  // odd row
  EXPECT_EQ(PixelAt(image, 300, row3.center().y()), (Rgb{0, 0, 0}));      // selected
  // The selected row is drawn on black in white text.
  EXPECT_GT(CountColor(image, row3, Qt::white), 5);            // written in the selected font
  // Row 2's text starts with "<!--" and is drawn in the disabled font's magenta. Row 0 shows no
  // magenta at all.
  EXPECT_GT(CountColor(image, row2, QColor(255, 0, 255)), 5);  // disabled font
  EXPECT_EQ(CountColor(image, row0, QColor(255, 0, 255)), 0);

  // Lines in the list colour are left out.
  list.setColumnSepColor(list.color());
  image = Show();
  // A separator colour equal to the list colour is not drawn, so x = 169 shows the white
  // background.
  EXPECT_EQ(PixelAt(image, 169, y0), (Rgb{255, 255, 255}));
}

TEST_F(ControlsListBoxTest, LongPiecesAreClippedBeforeTheColumnEdge) {
  list.clear();
  // Forty bold Ms run well past the first column's 170 pixels, so the piece must be clipped.
  list.addItem(QString(40, 'M') + "||x||");
  list.setFontColor(QColor(255, 0, 255));
  QImage image = Show();
  const QRect row = RowRect(0);
  EXPECT_GT(CountColor(image, QRect(100, row.top(), 60, row.height()), QColor(255, 0, 255)), 5);
  // Nothing of the first piece at or after pixel 168, nor under the line at 169.
  EXPECT_EQ(CountColor(image, QRect(168, row.top(), 2, row.height()), QColor(255, 0, 255)), 0);
}

}  // namespace
}  // namespace vw::controls
