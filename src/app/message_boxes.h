#pragma once
// The program's four kinds of modal box. Tests replace the real boxes: with answers queued,
// a box records its kind and text and returns the next answer instead of opening.

#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace vw::app {

enum class BoxKind { Error, Warning, Information, Confirmation };

// Shows the box and returns true for Yes (confirmation) or OK (the other kinds).
// A "\r" in the text breaks the line.
bool ShowBox(QWidget* parent, BoxKind kind, const QString& text);
// A confirmation whose default is No: Enter alone never says Yes to what cannot be undone.
bool AskDefaultNo(QWidget* parent, const QString& text);

struct ShownBox {
  BoxKind kind;
  QString text;
};

// Test seam: while enabled, ShowBox records the box and pops the next answer (No when empty).
class BoxSeam {
 public:
  static void Enable();
  static void Disable();
  static bool Enabled();
  static void PushAnswer(bool yes);
  static std::vector<ShownBox> TakeShown();
};

}  // namespace vw::app
