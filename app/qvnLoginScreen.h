// TqvnLoginScreen (objectName "LoginScreen"): the window's login, one page per step, shown in the
// window's central area instead of the chats until TDLib reports the account logged in.
//
// Pages: sign in (the API id and hash in a group that opens when either is empty, the phone
// number or bot token, Start, "Log in by QR code", Stop), waiting (a heading such as "Connecting
// to Telegram…", the connection state in words, Stop), the code (where it went, the typed code
// shown as typed, "Send the code again" counting down TDLib's timeout, "Use another number"),
// the password (the hint, a masked entry with a show toggle), registration (first and last
// name, the terms of service, which must be accepted when TDLib says so), the e-mail address,
// the e-mail code, the QR code (TDLib's link drawn, qvnQrImage.h) and Premium purchase. Each
// page has a heading, an explanation, its entry, a primary button that Enter presses and an
// error label where a refusal shows in words.
//
// The screen only shows and asks: the page's buttons emit the signals below, with what was typed,
// and the window sends the requests and decides which page comes next (ShowSignIn, ShowWaiting,
// ShowStep). An empty entry is never sent: its page says what is missing instead. While an
// answer is on its way the page's primary button waits (disabled) until the next step or a
// refusal (ShowRefusal) comes.
//
// GUI thread only. The window owns the screen (its Qt parent); the screen owns its controls.
#ifndef QVN_APP_QVNLOGINSCREEN_H
#define QVN_APP_QVNLOGINSCREEN_H

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/qvnLoginStep.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace qvn {

class TqvnLoginScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TqvnLoginScreen(QWidget* aParent = nullptr);

  // The sign-in page's controls, which the window fills from its settings, reads at Start and
  // connects (objectNames txtApiId, txtApiHash, txtPhoneNumber, txtBotToken, chkLoginBot,
  // btnStart, btnQrLogin, btnStop; captions Label2, Label1, Label3, Label4).
  struct TSignIn {
    QLineEdit* ApiId = nullptr;
    QLineEdit* ApiHash = nullptr;
    QLineEdit* PhoneNumber = nullptr;
    QLineEdit* BotToken = nullptr;
    QCheckBox* LoginBot = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* QrLogin = nullptr;
    QPushButton* Stop = nullptr;
    QLabel* ApiIdCaption = nullptr;
    QLabel* ApiHashCaption = nullptr;
    QLabel* PhoneNumberCaption = nullptr;
    QLabel* BotTokenCaption = nullptr;
  };
  const TSignIn& SignIn() const { return FSignIn; }

  // The sign-in page, its error cleared; the application group opens when the API id or hash
  // is empty, or when aOpenApplication (TDLib refused them).
  void ShowSignIn(bool aOpenApplication = false);
  // The waiting page with aHeading.
  void ShowWaiting(const QString& aHeading);
  // The connection state in words, under the waiting page's heading.
  void SetConnectionText(const QString& aText);
  // The page of aStep (code, password, registration, e-mail address or code, QR code, Premium
  // purchase; sign in and waiting as above). A page shown anew starts empty; the same page
  // shown again (a new link, the code sent again) keeps what was typed.
  void ShowStep(const TqvnLoginStep& aStep);
  // TDLib refused what the current page sent: aText under its entry, the primary button
  // pressable again, and the entry focused with its text selected, to type again.
  void ShowRefusal(const QString& aText);
  // The page shown.
  QWidget* CurrentPage() const;
  // The focusable controls of every page, in reading order; those of pages not shown are hidden.
  std::vector<QWidget*> TabOrder() const;

 signals:
  void CodeEntered(const QString& aCode);
  void ResendWanted();
  void PasswordEntered(const QString& aPassword);
  void NamesEntered(const QString& aFirstName, const QString& aLastName);
  void EmailAddressEntered(const QString& aEmailAddress);
  void EmailCodeEntered(const QString& aCode);
  // "Use another number": the sign-in page, for a number sent while TDLib waits.
  void AnotherNumberWanted();
  // "Log in by phone number instead" on the QR page.
  void PhoneLoginWanted();
  // Stop on the waiting page.
  void StopWanted();
  // A link in a page's text was clicked (the Fragment page of a code).
  void LinkActivated(const QString& aUrl);

 private:
  // The parts every step page has.
  struct TPage {
    QWidget* Page = nullptr;
    QLabel* Heading = nullptr;
    QLabel* Explanation = nullptr;
    QLineEdit* Entry = nullptr;  // the one focused when the page shows
    QPushButton* Primary = nullptr;
    QLabel* Error = nullptr;
    QPushButton* AnotherNumber = nullptr;  // "Use another number", on the pages that have it
  };
  TPage NewPage(const char* aName, const char* aHeading, const char* aPrimary);
  void BuildSignIn();
  void BuildWaiting();
  void BuildCode();
  void BuildPassword();
  void BuildRegistration();
  void BuildEmailAddress();
  void BuildEmailCode();
  void BuildQrCode();
  void BuildPremium();
  // Adds "Use another number" under aPage.
  void AddAnotherNumber(TPage& aPage, const char* aName);
  TPage* PageOf(const QWidget* aPage);
  void Show(TPage& aPage);
  void SetError(TPage& aPage, const QString& aText);
  // Enter in one of aEnterPresses presses aPage's primary button, which sends: an empty entry
  // is refused on the page with aMissing, else the button waits for TDLib and aSend emits.
  // aPage is a member: it outlives the connections.
  void Answered(TPage& aPage, const std::vector<QLineEdit*>& aEnterPresses,
                const QString& aMissing, std::function<void()> aSend);
  void UpdateResend();
  void UpdateRegisterButton();
  void DrawQrCode(const std::string& aLink);

  QStackedWidget* FPages = nullptr;
  TSignIn FSignIn;
  TPage FSignInPage;
  QToolButton* FApplicationToggle = nullptr;
  QFrame* FApplication = nullptr;
  TPage FWaiting;
  QLabel* FConnection = nullptr;
  QPushButton* FWaitingStop = nullptr;
  TPage FCode;
  QPushButton* FResend = nullptr;
  QTimer* FResendTimer = nullptr;
  int FResendLeft = 0;
  std::string FResendNextType;
  TPage FPassword;
  QLabel* FPasswordHint = nullptr;
  QCheckBox* FShowPassword = nullptr;
  TPage FRegistration;
  QLineEdit* FLastName = nullptr;
  QPlainTextEdit* FTerms = nullptr;
  QLabel* FMinimumAge = nullptr;
  QCheckBox* FAcceptTerms = nullptr;
  TPage FEmailAddress;
  TPage FEmailCode;
  TPage FQrCode;
  QLabel* FQrPicture = nullptr;
  QPushButton* FPhoneLogin = nullptr;
  TPage FPremium;
};

}  // namespace qvn

#endif  // QVN_APP_QVNLOGINSCREEN_H
