// TqvnAccountDialog (objectName "AccountDialog"): "Menu" → "Account…" once logged in, a small
// dialog that is not modal. It shows the account (name and phone number), the API id and the
// API hash (masked), all read-only: after the login they cannot be changed on screen, only by
// logging out. "Log Out…" asks the window to log out (LogOutWanted; the window asks first);
// "Close" closes it.
//
// GUI thread only. The window owns the dialog (its Qt parent) and fills it each time it opens.
#ifndef QVN_APP_QVNACCOUNTDIALOG_H
#define QVN_APP_QVNACCOUNTDIALOG_H

#include <QDialog>

class QLineEdit;

namespace qvn {

class TqvnAccountDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TqvnAccountDialog(QWidget* aParent);

  void SetAccount(const QString& aName, const QString& aPhoneNumber, const QString& aApiId,
                  const QString& aApiHash);

 signals:
  void LogOutWanted();

 private:
  QLineEdit* FName = nullptr;
  QLineEdit* FPhoneNumber = nullptr;
  QLineEdit* FApiId = nullptr;
  QLineEdit* FApiHash = nullptr;
};

}  // namespace qvn

#endif  // QVN_APP_QVNACCOUNTDIALOG_H
