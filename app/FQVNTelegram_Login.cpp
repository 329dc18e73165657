// The window's login: Start and "Log in by QR code", the login screen's page for each step TDLib
// reports, the answers typed there sent through the client's login methods, and the account
// dialog once logged in.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <stdexcept>

#include "app/FQVNTelegram.h"
#include "app/qvnAccountDialog.h"
#include "app/qvnLoginScreen.h"
#include "app/qvnMessageText.h"
#include "app/qvnStatusText.h"

namespace qvn {
namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QString& s) {
  return s.toStdString();
}

// The steps at which TDLib takes the sign-in page's answer again: the parameters after it
// refused them, and a phone number (a new one from the later steps, which TDLib allows while
// no other login request is under way).
constexpr std::string_view kSignInStates[] = {
    "authorizationStateWaitTdlibParameters", "authorizationStateWaitPhoneNumber",
    "authorizationStateWaitCode",            "authorizationStateWaitPassword",
    "authorizationStateWaitRegistration",    "authorizationStateWaitEmailAddress",
    "authorizationStateWaitEmailCode",       "authorizationStateWaitPremiumPurchase",
};

}  // namespace

void TFRMQVNTelegram::ConnectLoginScreen() {
  connect(btnQrLogin, &QPushButton::clicked, this,
          [this] { Guarded(&TFRMQVNTelegram::btnQrLoginClick); });
  TqvnLoginScreen* screen = FLoginScreen;
  connect(screen, &TqvnLoginScreen::CodeEntered, this, [this](const QString& aCode) {
    RunShowingErrors(FDialogs, [&] { FTelegram->CheckAuthenticationCode(S(aCode)); });
  });
  connect(screen, &TqvnLoginScreen::ResendWanted, this, [this] {
    RunShowingErrors(FDialogs, [&] { FTelegram->ResendAuthenticationCode(); });
  });
  connect(screen, &TqvnLoginScreen::PasswordEntered, this, [this](const QString& aPassword) {
    RunShowingErrors(FDialogs, [&] { FTelegram->CheckAuthenticationPassword(S(aPassword)); });
  });
  connect(screen, &TqvnLoginScreen::NamesEntered, this,
          [this](const QString& aFirstName, const QString& aLastName) {
            RunShowingErrors(FDialogs,
                             [&] { FTelegram->RegisterUser(S(aFirstName), S(aLastName)); });
          });
  connect(screen, &TqvnLoginScreen::EmailAddressEntered, this, [this](const QString& aAddress) {
    RunShowingErrors(FDialogs, [&] { FTelegram->SetAuthenticationEmailAddress(S(aAddress)); });
  });
  connect(screen, &TqvnLoginScreen::EmailCodeEntered, this, [this](const QString& aCode) {
    RunShowingErrors(FDialogs, [&] { FTelegram->CheckAuthenticationEmailCode(S(aCode)); });
  });
  connect(screen, &TqvnLoginScreen::AnotherNumberWanted, this,
          [this] { Guarded(&TFRMQVNTelegram::AnotherNumber); });
  connect(screen, &TqvnLoginScreen::PhoneLoginWanted, this,
          [this] { Guarded(&TFRMQVNTelegram::PhoneLogin); });
  connect(screen, &TqvnLoginScreen::StopWanted, this,
          [this] { Guarded(&TFRMQVNTelegram::btnStopClick); });
  connect(screen, &TqvnLoginScreen::LinkActivated, this, [this](const QString& aUrl) {
    if (!FDialogs.OpenUrl(S(aUrl))) {
      FDialogs.ShowError("No program could open " + S(aUrl) + ".");
    }
  });
}

// ---- Start ----

void TFRMQVNTelegram::btnQrLoginClick() {
  FQrLogin = true;
  StartLogin();
}

bool TFRMQVNTelegram::SignInAnswerable() const {
  if (!FTelegram->Active()) return false;
  for (std::string_view state : kSignInStates) {
    if (state == FAuthorizationState) return true;
  }
  return false;
}

void TFRMQVNTelegram::StartLogin() {
  // Entries TDLib would refuse are refused here, before anything is sent.
  const bool bot = chkLoginBot->isChecked() && !FQrLogin;
  const TqvnLoginKind kind = FQrLogin ? TqvnLoginKind::qrCode
                             : bot    ? TqvnLoginKind::botToken
                                      : TqvnLoginKind::phoneNumber;
  const std::string problem =
      LoginEntriesProblem(S(txtApiId->text()), S(txtApiHash->text()), S(txtPhoneNumber->text()),
                          S(txtBotToken->text()), kind);
  if (!problem.empty()) {
    // Said under the entries, where the user is looking; the application's group opens when
    // its id or hash is the problem.
    FLoginScreen->ShowSignIn(/*aOpenApplication=*/problem.find("API") != std::string::npos);
    FLoginScreen->ShowRefusal(Q(problem));
    return;
  }
  TqvnTelegram_Options& options = FTelegram->Telegram();
  options.API().SetApiHash(S(txtApiHash->text()));
  options.API().SetApiId(std::string(Trimmed(S(txtApiId->text()))));
  // Neither set for a QR code: the client leaves the phone-number step to the window.
  options.SetPhoneNumber("");
  options.SetBotToken("");
  if (bot) {
    options.SetBotToken(S(txtBotToken->text()));
  } else if (!FQrLogin) {
    options.SetPhoneNumber(S(txtPhoneNumber->text()));
  }
  if (FTelegram->Active()) {
    AnswerSignInAgain();
    return;
  }
  FLoginScreen->ShowWaiting(QStringLiteral("Connecting to Telegram…"));
  FLoginScreen->SetConnectionText({});
  FStarting = true;
  FStartError.clear();
  FTelegram->SetActive(true);
  FStarting = false;
  UpdateButtons();
  UpdateTitle();
  if (!FTelegram->Active()) {
    FLoginScreen->ShowSignIn();
    throw std::runtime_error("Could not start Telegram: " +
                             (FStartError.empty() ? std::string("unknown error") : FStartError));
  }
}

void TFRMQVNTelegram::AnswerSignInAgain() {
  const TqvnTelegram_Options& options = FTelegram->Telegram();
  if (FAuthorizationState == "authorizationStateWaitTdlibParameters") {
    FLoginScreen->ShowWaiting(QStringLiteral("Connecting to Telegram…"));
    FTelegram->SetTdlibParameters();
  } else if (FQrLogin) {
    FLoginScreen->ShowWaiting(QStringLiteral("Asking Telegram for a QR code…"));
    FTelegram->RequestQrCodeAuthentication();
  } else if (!options.BotToken().empty()) {
    FLoginScreen->ShowWaiting(QStringLiteral("Checking the bot token…"));
    FTelegram->CheckAuthenticationBotToken(options.BotToken());
  } else {
    FLoginScreen->ShowWaiting(QStringLiteral("Sending the phone number…"));
    FTelegram->SetAuthenticationPhoneNumber(options.PhoneNumber());
  }
  UpdateTitle();
}

// ---- The steps ----

void TFRMQVNTelegram::ShowLoginStep() {
  if (FLoginStep.Page == TqvnLoginPage::ready) {
    ShowLoginScreen(false);
    return;
  }
  ShowLoginScreen(true);
  if (FLoginStep.Page != TqvnLoginPage::signIn) {
    FLoginScreen->ShowStep(FLoginStep);
    return;
  }
  // The phone-number step: the client sends the number or token of the options itself.
  const TqvnTelegram_Options& options = FTelegram->Telegram();
  if (FQrLogin) {
    FLoginScreen->ShowWaiting(QStringLiteral("Asking Telegram for a QR code…"));
    FTelegram->RequestQrCodeAuthentication();
  } else if (!options.BotToken().empty()) {
    FLoginScreen->ShowWaiting(QStringLiteral("Checking the bot token…"));
  } else if (!options.PhoneNumber().empty()) {
    FLoginScreen->ShowWaiting(QStringLiteral("Sending the phone number…"));
  } else {
    FLoginScreen->ShowSignIn();
  }
}

void TFRMQVNTelegram::ShowLoginScreen(bool aShow) {
  QWidget* shown = aShow ? static_cast<QWidget*>(FLoginScreen) : FChatsArea;
  QWidget* covered = aShow ? FChatsArea : static_cast<QWidget*>(FLoginScreen);
  if (FStackCentral->currentWidget() == shown) return;
  // The side underneath stays laid out but takes no typing: the login entries cannot be
  // changed while the chats show.
  FLoginScreen->setEnabled(aShow);
  FStackCentral->setCurrentWidget(shown);
  const QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && covered->isAncestorOf(focused)) {
    if (aShow) {
      FLoginScreen->setFocus();
    } else {
      listChats->setFocus();
    }
  }
}

void TFRMQVNTelegram::AnotherNumber() {
  // TDLib takes a new number at the later steps; Start sends it.
  FQrLogin = false;
  chkLoginBot->setChecked(false);
  FLoginScreen->ShowSignIn();
  txtPhoneNumber->setFocus();
  txtPhoneNumber->selectAll();
  UpdateButtons();
}

void TFRMQVNTelegram::PhoneLogin() {
  // TDLib takes no phone number while it shows a QR code: the client starts again.
  btnStopClick();
  txtPhoneNumber->setFocus();
}

// ---- Logged in ----

void TFRMQVNTelegram::Account1Click() {
  if (FAccountDialog == nullptr) {
    FAccountDialog = new TqvnAccountDialog(this);
    connect(FAccountDialog, &TqvnAccountDialog::LogOutWanted, this, [this] {
      FAccountDialog->close();
      Guarded(&TFRMQVNTelegram::Logout1Click);
    });
  }
  const TqvnTelegram_Options& options = FTelegram->Telegram();
  std::string name;
  std::string phone = options.PhoneNumber();
  if (const TqvnUser* me = FModel.User(FModel.MyId())) {
    name = UserName(*me);
    if (!me->PhoneNumber.empty()) phone = "+" + me->PhoneNumber;
  }
  FAccountDialog->SetAccount(Q(name), Q(phone), Q(options.API().ApiId()),
                             Q(options.API().ApiHash()));
  FAccountDialog->show();
  FAccountDialog->raise();
  FAccountDialog->activateWindow();
}

}  // namespace qvn
