// TqvnDesktopNotifications: the notification sink of the desktop (freedesktop.org's
// org.freedesktop.Notifications service on the session bus, through QtDBus).
//
// Show calls the service's Notify: app name "Velune", the program's icon and desktop entry,
// category "im.received", an "Open" default action and the service's own timeout. The id the
// service answers is kept per chat, so the chat's next notification replaces it (replaces_id)
// until the service reports it closed. ActionInvoked with "default" on one of them calls
// OnActivated with its chat. The body is escaped as markup when the service reads markup
// (GetCapabilities "body-markup"; assumed until it answers). When the call fails (no service
// answers) the message goes to the fallback sink given (the window's tray icon), if any;
// activating it there calls OnActivated the same way.
//
// Created by main() on the session bus, by tests on a private bus; calls go out asynchronously,
// so Show never waits for the service. GUI thread only.
#ifndef QVN_APP_QVNDESKTOPNOTIFICATIONS_H
#define QVN_APP_QVNDESKTOPNOTIFICATIONS_H

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>

#include "app/qvnNotificationSink.h"

namespace qvn {

class TqvnDesktopNotifications : public QObject, public IqvnNotificationSink {
  Q_OBJECT

 public:
  // aFallback (may be null) must outlive this object.
  explicit TqvnDesktopNotifications(const QDBusConnection& aBus,
                                    IqvnNotificationSink* aFallback = nullptr,
                                    QObject* aParent = nullptr);
  ~TqvnDesktopNotifications() override;

  void Show(int64_t aChatId, const std::string& aSummary, const std::string& aBody) override;

 private slots:
  // The service's signals.
  void ActionInvoked(uint aId, const QString& aAction);
  void NotificationClosed(uint aId, uint aReason);

 private:
  QDBusConnection FBus;
  bool FBodyMarkup = true;
  std::map<int64_t, uint> FShown;  // the service's id of each chat's notification on screen
  IqvnNotificationSink* FFallback;
};

}  // namespace qvn

#endif  // QVN_APP_QVNDESKTOPNOTIFICATIONS_H
