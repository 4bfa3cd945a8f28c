#pragma once
// TrayIcon: the program's icon in the desktop's notification area, with its hint, its
// menu and a left click that brings the window back. Where the desktop has a notification
// area the icon stays there for as long as the program runs, and minimizing hides the window
// to it; where it has none the window simply minimizes, so it can always be brought back.
// When an area appears later, the icon does. The icon shows once it has a picture (its own,
// else the application's).

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vw::app {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  // How often the notification area is looked for (the desktop may start one later).
  static constexpr int kTrayCheckMs = 1000;
  static constexpr int kHintMaxChars = 127;

  explicit TrayIcon(QWidget* owner);
  ~TrayIcon() override;

  void setIcon(const QIcon& icon);
  QString hint() const { return hint_; }
  void setHint(const QString& hint);  // cut to its first 127 characters
  void setPopupMenu(QMenu* menu);

  // Whether the icon is meant to show (it shows where there is a notification area).
  bool visible() const { return visible_; }
  void setVisible(bool visible);
  bool IsHidden() const { return hidden_; }  // the window is hidden to the icon

  // Whether the desktop has a notification area; tests replace it.
  void SetAvailability(std::function<bool()> available);
  bool Available() const;
  // Whether that area shows messages; tests replace it.
  void SetMessageSupport(std::function<bool()> supported) { messages_ = std::move(supported); }

  // The owner was minimized: the icon shows, and the window hides where it can be found again.
  void Minimize();
  // The owner is being restored: the window shows again; the icon stays.
  void Restore();

  // A short message from the icon, where the desktop shows such messages; false when it
  // could not be shown (no notification area, or one without messages).
  bool ShowNotice(const QString& title, const QString& text);
  QString LastNotice() const { return lastNotice_; }  // the last text given, shown or not

 signals:
  void clicked();  // left click on the icon (OnClick)

 private:
  void Changed();  // push the state to the notification area
  QSystemTrayIcon* EnsureIcon();
  QIcon Picture() const;  // the icon's own picture, else the application's

  QWidget* owner_;
  QSystemTrayIcon* icon_ = nullptr;
  QIcon iconImage_;
  QMenu* menu_ = nullptr;
  QString hint_;
  QString lastNotice_;
  bool visible_ = true;  // the main window's value: shown from the start
  bool hidden_ = false;
  bool wasAvailable_ = false;
  std::function<bool()> available_;
  std::function<bool()> messages_;
  QTimer checkTimer_;
};

}  // namespace vw::app
