// The login screen against the scripted fake TDLib: each authorization state shows its page in
// words, and the page's button (or Enter) sends what was typed; the code's way and resend, the
// password, the terms, the QR code read back from the screen, a number changed mid-login, and
// the account once logged in.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>
#include <set>

#include "WindowFixture.h"
#include "client/qvnTelegram_Login.h"
#include "tests/support/DataLines.h"
#include "tests/support/QrDecode.h"

namespace qvn::test {
namespace {

// The recorded authorization states (tests/data/authorization-states.jsonl) by state.
std::map<std::string, std::string> RecordedStates() {
  std::map<std::string, std::string> states;
  for (const std::string& line :
       NonEmptyLines(std::string(QVN_TEST_DATA_DIR) + "/authorization-states.jsonl")) {
    const std::string marker = R"("authorization_state":{"@type":")";
    const size_t start = line.find(marker) + marker.size();
    states[line.substr(start, line.find('"', start) - start)] = line;
  }
  return states;
}

std::string CodeState(const std::string& aType, const std::string& aNext, int aTimeout) {
  return R"({"@type":"updateAuthorizationState","authorization_state":{"@type":"authorizationStateWaitCode","code_info":{"@type":"authenticationCodeInfo","phone_number":"15550100","type":)" +
         aType + (aNext.empty() ? "" : R"(,"next_type":)" + aNext) +
         R"(,"timeout":)" + std::to_string(aTimeout) + "}}}";
}

std::string QrState(const std::string& aLink) {
  return R"({"@type":"updateAuthorizationState","authorization_state":{"@type":"authorizationStateWaitOtherDeviceConfirmation","link":")" +
         aLink + R"("}})";
}

class LoginScreenTest : public WindowTest {
 protected:
  // The words the page shown says: its labels' texts, one after another.
  std::string PageWords() {
    auto* pages = Control<QStackedWidget>("stackLogin");
    std::string words;
    for (const QLabel* label : pages->currentWidget()->findChildren<QLabel*>()) {
      if (label->isVisibleTo(pages->currentWidget())) words += label->text().toStdString() + "\n";
    }
    return words;
  }
  // The QR codes read from the QR page's picture.
  std::vector<std::string> ShownQrCodes() {
    return DecodeQrCodes(Control<QLabel>("lblQrCode")->pixmap().toImage());
  }
  // Types aText into the entry aName.
  void Type(const char* aName, const char* aText) { Edit(aName)->setText(QString::fromUtf8(aText)); }
};

// Every state shows its page with its words; Enter in the page's entry sends the request of
// that step with what was typed.
TEST_F(LoginScreenTest, EachStateShowsItsPageAndItsButtonSendsWhatWasTyped) {
  const std::map<std::string, std::string> states = RecordedStates();
  Open();
  Start();
  const struct {
    const char* State;
    const char* Page;
    const char* Says;  // among the words of the page; nullptr for the chats
    std::vector<std::pair<const char*, const char*>> Fill;  // entries and what is typed
    const char* Enter;  // the entry Enter is pressed in; nullptr when the page sends nothing
    std::string Request;
  } kCases[] = {
      {"authorizationStateWaitTdlibParameters", "pnlWaiting", "Connecting to Telegram…", {},
       nullptr, ""},
      {"authorizationStateWaitEncryptionKey", "pnlWaiting",
       "Opening the database on this computer…", {}, nullptr, ""},
      {"authorizationStateWaitPhoneNumber", "pnlWaiting", "Sending the phone number…", {},
       nullptr, ""},
      {"authorizationStateWaitCode", "pnlCode",
       "We sent the code to the Telegram app on your other devices. It has 5 digits.",
       {{"txtCode", " 24680 "}}, "txtCode",
       CheckAuthenticationCodeRequest("24680")},
      {"authorizationStateWaitPassword", "pnlPassword", "Hint: the first pet",
       {{"txtPassword", " pass\"word "}}, "txtPassword",
       CheckAuthenticationPasswordRequest(" pass\"word ")},
      {"authorizationStateWaitRegistration", "pnlRegistration",
       "No Telegram account uses this phone number yet.",
       {{"txtFirstName", "Zoë"}, {"txtLastName", "O'Neil"}},
       "txtLastName", RegisterUserRequest("Zoë", "O'Neil")},
      {"authorizationStateWaitEmailAddress", "pnlEmailAddress",
       "Telegram asks for an e-mail address for this account.",
       {{"txtEmailAddress", "dana@example.org"}}, "txtEmailAddress",
       SetAuthenticationEmailAddressRequest("dana@example.org")},
      {"authorizationStateWaitEmailCode", "pnlEmailCode",
       "We sent a code to d***@example.org. It has 6 digits.",
       {{"txtEmailCode", "135790"}}, "txtEmailCode",
       CheckAuthenticationEmailCodeRequest("135790")},
      {"authorizationStateWaitOtherDeviceConfirmation", "pnlQrCode",
       "Open Telegram on your phone, go to Settings > Devices > Link Desktop Device and scan "
       "this code.",
       {}, nullptr, ""},
      {"authorizationStateWaitPremiumPurchase", "pnlPremium",
       "Telegram asks for a Telegram Premium subscription", {}, nullptr, ""},
      {"authorizationStateReady", "chats", nullptr, {}, nullptr, ""},
      {"authorizationStateLoggingOut", "pnlWaiting", "Logging out…", {}, nullptr, ""},
      {"authorizationStateClosing", "pnlWaiting", "Closing the session…", {}, nullptr, ""},
      {"authorizationStateClosed", "pnlWaiting", "Logged out", {}, nullptr, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.State);
    Deliver({states.at(c.State)});
    EXPECT_EQ(LoginPage(), c.Page);
    if (c.Says == nullptr) continue;
    const std::string words = PageWords();
    EXPECT_NE(words.find(c.Says), std::string::npos) << words;
    // Plain words: never TDLib's names.
    EXPECT_EQ(words.find("authoriz"), std::string::npos) << words;
    EXPECT_EQ(words.find("authentic"), std::string::npos) << words;
    if (c.Enter == nullptr) continue;
    const size_t sent = fake_td::Sent().size();
    for (const auto& [entry, text] : c.Fill) Type(entry, text);
    QTest::keyClick(Edit(c.Enter), Qt::Key_Return);
    ASSERT_EQ(fake_td::Sent().size(), sent + 1);
    EXPECT_EQ(Untagged(LastSent()), c.Request);
  }
  EXPECT_TRUE(FDialogs.Prompts.empty());
  EXPECT_TRUE(FDialogs.Errors.empty());
}

// The waiting page says what the connection is doing; a refused API id is corrected on the
// sign-in page, whose application group opens, and Start sends TDLib the parameters again.
TEST_F(LoginScreenTest, ARefusedApiIdIsCorrectedOnTheSignInPage) {
  fake_td_set_responder(
      [](const char* aRequest, void*) {
        const std::string request = aRequest;
        const size_t extra = request.find("\"@extra\": ");
        if (request.find("setTdlibParameters") == std::string::npos || extra == std::string::npos) {
          return;
        }
        const std::string tag = request.substr(extra + 10, request.size() - extra - 11);
        const std::string answer =
            request.find("\"api_id\": 12345") != std::string::npos
                ? R"({"@type":"error","code":400,"message":"API_ID_INVALID","@extra":)" + tag + "}"
                : R"({"@type":"ok","@extra":)" + tag + "}";
        fake_td_queue_event(answer.c_str());
      },
      nullptr);
  Open();
  Start();
  Deliver({ConnectionState("connectionStateConnecting")});
  EXPECT_EQ(LoginPage(), "pnlWaiting");
  EXPECT_EQ(ShownText("lblWaitingConnection"), "Connecting…");
  Control<QToolButton>("btnApplication")->setChecked(false);
  Deliver({AuthState("authorizationStateWaitTdlibParameters")});
  ASSERT_TRUE(WaitFor([this] { return !ShownText("lblSignInError").empty(); }));
  EXPECT_EQ(LoginPage(), "pnlSignIn");
  EXPECT_EQ(ShownText("lblSignInError"),
            "The API id and hash do not match. Copy both again from my.telegram.org. Correct the "
            "API id and hash, then press Start.");
  EXPECT_TRUE(Control<QWidget>("pnlApplication")->isVisible());
  EXPECT_FALSE(Edit("txtApiId")->isReadOnly());
  Type("txtApiId", "23456");
  Button("btnStart")->click();
  ASSERT_EQ(SentOfType("setTdlibParameters").size(), 2u);
  EXPECT_NE(SentOfType("setTdlibParameters")[1].find("\"api_id\": 23456"), std::string::npos);
  EXPECT_EQ(ShownText("lblWaitingHeading"), "Connecting to Telegram…");
  EXPECT_TRUE(FDialogs.Errors.empty());
}

// "Send the code again" says how, shows only when TDLib can send it another way, waits for
// TDLib's timeout counting the seconds down, then asks TDLib.
TEST_F(LoginScreenTest, SendTheCodeAgainCountsDownThenAsksTelegram) {
  Open();
  Start();
  QPushButton* resend = Button("btnResendCode");
  const auto shown = [resend] { return resend->isVisibleTo(resend->parentWidget()); };
  Deliver({CodeState(R"({"@type":"authenticationCodeTypeSms","length":5})", "", 0)});
  EXPECT_FALSE(shown());

  Deliver({CodeState(R"({"@type":"authenticationCodeTypeSms","length":5})",
                     R"({"@type":"authenticationCodeTypeCall","length":5})", 2)});
  EXPECT_TRUE(shown());
  EXPECT_EQ(resend->text(), "Send the code again by a phone call in 0:02");
  EXPECT_FALSE(resend->isEnabled());
  std::set<std::string> captions;
  ASSERT_TRUE(WaitFor([&] {
    captions.insert(resend->text().toStdString());
    return resend->isEnabled();
  }));
  EXPECT_EQ(captions.count("Send the code again by a phone call in 0:01"), 1u);
  EXPECT_EQ(resend->text(), "Send the code again by a phone call");

  Type("txtCode", "135");
  resend->click();
  ASSERT_EQ(SentOfType("resendAuthenticationCode").size(), 1u);
  EXPECT_EQ(Untagged(SentOfType("resendAuthenticationCode")[0]), ResendAuthenticationCodeRequest());
  EXPECT_FALSE(resend->isEnabled());  // until TDLib answers
  // TDLib's new code step: the call, and what was typed stays.
  Deliver({CodeState(R"({"@type":"authenticationCodeTypeCall","length":5})", "", 0)});
  EXPECT_EQ(ShownText("lblCodeDelivery"),
            "Telegram is calling +15550100 to tell you the code. It has 5 digits.");
  EXPECT_FALSE(shown());
  EXPECT_EQ(Edit("txtCode")->text(), "135");
}

TEST_F(LoginScreenTest, ThePasswordIsMaskedUntilShownAndItsHintOnlyWhenThereIsOne) {
  Open();
  Start();
  Deliver({R"({"@type":"updateAuthorizationState","authorization_state":{"@type":"authorizationStateWaitPassword","password_hint":"","has_recovery_email_address":false,"has_passport_data":false,"recovery_email_address_pattern":""}})"});
  EXPECT_EQ(ShownText("lblPasswordHint"), "");
  EXPECT_EQ(Edit("txtPassword")->echoMode(), QLineEdit::Password);
  Control<QCheckBox>("chkShowPassword")->setChecked(true);
  EXPECT_EQ(Edit("txtPassword")->echoMode(), QLineEdit::Normal);
}

// When TDLib asks for the terms to be accepted, "Sign up" waits for the tick.
TEST_F(LoginScreenTest, RegistrationWaitsForTheTermsToBeAccepted) {
  Open();
  Start();
  Deliver({R"({"@type":"updateAuthorizationState","authorization_state":{"@type":"authorizationStateWaitRegistration","terms_of_service":{"@type":"termsOfService","text":{"@type":"formattedText","text":"Be kind.\nNo spam.","entities":[]},"min_user_age":16,"show_popup":true}}})"});
  EXPECT_EQ(Control<QPlainTextEdit>("txtTerms")->toPlainText(), "Be kind.\nNo spam.");
  EXPECT_TRUE(Control<QPlainTextEdit>("txtTerms")->isReadOnly());
  EXPECT_EQ(ShownText("lblMinimumAge"), "You must be at least 16 years old to use Telegram.");
  Type("txtFirstName", "Dana");
  QTest::keyClick(Edit("txtFirstName"), Qt::Key_Return);
  EXPECT_FALSE(Button("btnRegister")->isEnabled());
  EXPECT_TRUE(SentOfType("registerUser").empty());
  Control<QCheckBox>("chkAcceptTerms")->setChecked(true);
  QTest::keyClick(Edit("txtFirstName"), Qt::Key_Return);
  ASSERT_EQ(SentOfType("registerUser").size(), 1u);
  EXPECT_EQ(Untagged(SentOfType("registerUser")[0]), RegisterUserRequest("Dana", ""));
}

// "Log in by QR code" needs no phone number: at the phone-number step the window asks TDLib for
// a QR code, whose link the page draws so that it reads back; a new link redraws it.
TEST_F(LoginScreenTest, QrLoginDrawsTelegramsLinkAsACodeThatReadsBack) {
  Open();
  Type("txtApiId", "12345");
  Type("txtApiHash", "0123456789abcdef");
  Type("txtPhoneNumber", "");
  Button("btnQrLogin")->click();
  ASSERT_TRUE(FWindow->QvnTelegram().Active());
  Deliver({AuthState("authorizationStateWaitPhoneNumber")});
  EXPECT_TRUE(SentOfType("setAuthenticationPhoneNumber").empty());
  ASSERT_EQ(SentOfType("requestQrCodeAuthentication").size(), 1u);
  EXPECT_EQ(Untagged(SentOfType("requestQrCodeAuthentication")[0]),
            RequestQrCodeAuthenticationRequest());
  EXPECT_EQ(LoginPage(), "pnlWaiting");
  EXPECT_EQ(ShownText("lblWaitingHeading"), "Asking Telegram for a QR code…");

  for (const std::string link : {"tg://login?token=AQKbX2llBgAAAKzZr5mhZG-0lHK5ZS1jtBMN4iMhVoS4",
                                 "tg://login?token=AQLmTmZlBgAAAB6bPq0mc2x4wXbq_9Tr3vYx8kQ2Zl5M"}) {
    SCOPED_TRACE(link);
    Deliver({QrState(link)});
    EXPECT_EQ(LoginPage(), "pnlQrCode");
    EXPECT_EQ(ShownQrCodes(), std::vector<std::string>{link});
  }

  // Back to the phone number: TDLib takes none while it shows a QR code, so the client stops.
  Button("btnPhoneLogin")->click();
  EXPECT_FALSE(FWindow->QvnTelegram().Active());
  EXPECT_EQ(LoginPage(), "pnlSignIn");
}

// "Use another number" leads back to the sign-in page while TDLib waits for the code; Start
// sends the new number there, the API id and hash stay as TDLib has them.
TEST_F(LoginScreenTest, AnotherNumberIsSentWhileTDLibWaitsForTheCode) {
  Open();
  Start();
  Deliver({AuthState("authorizationStateWaitPhoneNumber"), AuthState("authorizationStateWaitCode")});
  Type("txtCode", "111");
  Button("btnCodeOtherNumber")->click();
  EXPECT_EQ(LoginPage(), "pnlSignIn");
  EXPECT_TRUE(Button("btnStart")->isEnabled());
  EXPECT_TRUE(Edit("txtApiId")->isReadOnly());
  Type("txtPhoneNumber", "+15550199");
  QTest::keyClick(Edit("txtPhoneNumber"), Qt::Key_Return);
  ASSERT_EQ(SentOfType("setAuthenticationPhoneNumber").size(), 2u);
  EXPECT_EQ(Untagged(SentOfType("setAuthenticationPhoneNumber")[1]),
            SetAuthenticationPhoneNumberRequest("+15550199"));
  EXPECT_EQ(ShownText("lblWaitingHeading"), "Sending the phone number…");
  Deliver({AuthState("authorizationStateWaitCode")});
  EXPECT_EQ(LoginPage(), "pnlCode");
  EXPECT_EQ(Edit("txtCode")->text(), "");  // the code for the other number is a new one
}

// Once logged in the sign-in page is out of reach; "Account…" shows the account and the API id
// and hash, read-only and the hash masked, with "Log Out…"; "Disconnect" stops the client.
TEST_F(LoggedInWindowTest, TheAccountIsShownReadOnlyAndDisconnectStops) {
  EXPECT_EQ(LoginPage(), "chats");
  EXPECT_FALSE(Edit("txtPhoneNumber")->isEnabled());
  EXPECT_FALSE(Button("btnStart")->isEnabled());

  Trigger("Account1");
  auto* dialog = Control<QWidget>("AccountDialog");
  ASSERT_TRUE(dialog->isVisible());
  const TqvnUser* me = FWindow->Model().User(FWindow->Model().MyId());
  ASSERT_NE(me, nullptr);
  const struct {
    const char* Name;
    std::string Text;
  } kFields[] = {{"txtAccountName", "Dana Whitfield"},
                 {"txtAccountPhone", "+" + me->PhoneNumber},
                 {"txtAccountApiId", "12345"},
                 {"txtAccountApiHash", "0123456789abcdef"}};
  for (const auto& field : kFields) {
    SCOPED_TRACE(field.Name);
    EXPECT_EQ(Edit(field.Name)->text().toStdString(), field.Text);
    EXPECT_TRUE(Edit(field.Name)->isReadOnly());
  }
  EXPECT_EQ(Edit("txtAccountApiHash")->echoMode(), QLineEdit::Password);
  FDialogs.ConfirmAll = false;
  Button("btnAccountLogOut")->click();
  EXPECT_EQ(FDialogs.Confirmations.size(), 1u);  // asked first, as "Log Out…" in the menu
  EXPECT_TRUE(SentOfType("logOut").empty());

  Trigger("Stop1");
  EXPECT_FALSE(FWindow->QvnTelegram().Active());
  EXPECT_EQ(LoginPage(), "pnlSignIn");
  EXPECT_TRUE(Edit("txtPhoneNumber")->isEnabled());
  EXPECT_FALSE(Control<QAction>("Stop1")->isEnabled());
  EXPECT_FALSE(Control<QAction>("Account1")->isEnabled());
}

}  // namespace
}  // namespace qvn::test
