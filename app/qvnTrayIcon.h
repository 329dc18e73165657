// TqvnTrayIcon: the program's icon in the desktop's tray, carrying the unread count.
//
// The window owns it (a child QObject created with the window) and sets the count with the
// title's (SetUnread): the icon then wears a red badge with the number ("99+" past 99) and the
// tooltip says it in words. A click on the icon, or "Show Velune" in its menu, calls
// OnShowWindow; "Quit" calls OnQuit. It is also a notification sink: where the desktop has no
// notification service, TqvnDesktopNotifications hands its messages here, shown as the tray's
// balloon; a click on the balloon calls OnActivated with the message's chat.
//
// The icon shows only where the desktop has a tray (QSystemTrayIcon::isSystemTrayAvailable);
// the count, icon and tooltip are kept either way. GUI thread only.
#ifndef QVN_APP_QVNTRAYICON_H
#define QVN_APP_QVNTRAYICON_H

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "app/qvnNotificationSink.h"

class QMenu;
class QSystemTrayIcon;

namespace qvn {

// aBase with a red badge holding aCount in its lower right quarter; aBase itself for 0.
QImage BadgedIcon(const QImage& aBase, int64_t aCount);

class TqvnTrayIcon : public QObject, public IqvnNotificationSink {
  Q_OBJECT

 public:
  // aProgramIcon is drawn under the badge (an empty one leaves the badge alone).
  TqvnTrayIcon(const QIcon& aProgramIcon, QObject* aParent);
  ~TqvnTrayIcon() override;

  void SetUnread(int64_t aCount);
  int64_t Unread() const { return FUnread; }
  QIcon Icon() const;
  QString ToolTip() const;
  // The balloon; nothing where the desktop has no tray that shows messages.
  void Show(int64_t aChatId, const std::string& aSummary, const std::string& aBody) override;

  std::function<void()> OnShowWindow;
  std::function<void()> OnQuit;

 private:
  QImage FBase;
  int64_t FUnread = 0;
  int64_t FBalloonChat = 0;  // the chat of the last balloon
  QMenu* FMenu = nullptr;    // owned here: a QMenu takes no QObject parent
  QSystemTrayIcon* FTray = nullptr;
};

}  // namespace qvn

#endif  // QVN_APP_QVNTRAYICON_H
