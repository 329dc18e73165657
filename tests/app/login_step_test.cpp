// The login steps read from TDLib's authorization states (tests/data/authorization-states.jsonl:
// the parameters and phone-number states as TDLib 1.8.67 wrote them offline, the others in its
// layout, the database key's state in 1.8.0's), and the words said about the code.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/qvnLoginStep.h"
#include "json/qvnJSON.h"
#include "tests/support/DataLines.h"

namespace qvn::test {
namespace {

TqvnLoginStep StepOf(const std::string& aEventText) {
  TqvnJSON event;
  event.Read(aEventText);
  return ReadLoginStep(event);
}

// The steps of the recorded states, by state.
std::map<std::string, TqvnLoginStep> RecordedSteps() {
  std::map<std::string, TqvnLoginStep> steps;
  for (const std::string& line :
       NonEmptyLines(std::string(QVN_TEST_DATA_DIR) + "/authorization-states.jsonl")) {
    TqvnLoginStep step = StepOf(line);
    steps[step.State] = step;
  }
  return steps;
}

TEST(LoginStep, EveryStateOfTDLibHasItsPage) {
  const std::map<std::string, TqvnLoginStep> steps = RecordedSteps();
  const struct {
    const char* State;
    TqvnLoginPage Page;
    const char* Waiting;  // the waiting page's words, for the states that pass
  } kCases[] = {
      {"authorizationStateWaitTdlibParameters", TqvnLoginPage::waiting, "Connecting to Telegram…"},
      {"authorizationStateWaitEncryptionKey", TqvnLoginPage::waiting,
       "Opening the database on this computer…"},
      {"authorizationStateWaitPhoneNumber", TqvnLoginPage::signIn, nullptr},
      {"authorizationStateWaitCode", TqvnLoginPage::code, nullptr},
      {"authorizationStateWaitPassword", TqvnLoginPage::password, nullptr},
      {"authorizationStateWaitRegistration", TqvnLoginPage::registration, nullptr},
      {"authorizationStateWaitEmailAddress", TqvnLoginPage::emailAddress, nullptr},
      {"authorizationStateWaitEmailCode", TqvnLoginPage::emailCode, nullptr},
      {"authorizationStateWaitOtherDeviceConfirmation", TqvnLoginPage::qrCode, nullptr},
      {"authorizationStateWaitPremiumPurchase", TqvnLoginPage::premiumPurchase, nullptr},
      {"authorizationStateReady", TqvnLoginPage::ready, nullptr},
      {"authorizationStateLoggingOut", TqvnLoginPage::waiting, "Logging out…"},
      {"authorizationStateClosing", TqvnLoginPage::waiting, "Closing the session…"},
      {"authorizationStateClosed", TqvnLoginPage::waiting, "Logged out"},
  };
  ASSERT_EQ(steps.size(), std::size(kCases));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.State);
    ASSERT_EQ(steps.count(c.State), 1u);
    const TqvnLoginStep& step = steps.at(c.State);
    EXPECT_EQ(step.Page, c.Page);
    if (c.Waiting != nullptr) {
      EXPECT_EQ(step.Waiting, c.Waiting);
    }
  }
  // A state of a later release shows the waiting page rather than nothing.
  const TqvnLoginStep unknown = StepOf(
      R"({"@type":"updateAuthorizationState","authorization_state":{"@type":"authorizationStateWaitSomethingNew"}})");
  EXPECT_EQ(unknown.Page, TqvnLoginPage::waiting);
  EXPECT_EQ(unknown.Waiting, "Waiting for Telegram…");
}

TEST(LoginStep, EachStateIsReadWhole) {
  const std::map<std::string, TqvnLoginStep> steps = RecordedSteps();
  const TqvnCodeInfo& code = steps.at("authorizationStateWaitCode").Code;
  EXPECT_EQ(code.PhoneNumber, "15550100");
  EXPECT_EQ(code.Type, "authenticationCodeTypeTelegramMessage");
  EXPECT_EQ(code.Length, 5);
  EXPECT_EQ(code.NextType, "authenticationCodeTypeSms");
  EXPECT_EQ(code.Timeout, 0);
  EXPECT_EQ(steps.at("authorizationStateWaitPassword").PasswordHint, "the first pet");
  const TqvnLoginStep& registration = steps.at("authorizationStateWaitRegistration");
  EXPECT_EQ(registration.TermsText,
            "By signing up for Telegram, you accept our Terms of Service and Privacy Policy.");
  EXPECT_FALSE(registration.TermsPopup);
  EXPECT_EQ(registration.MinUserAge, 0);
  const TqvnLoginStep& emailCode = steps.at("authorizationStateWaitEmailCode");
  EXPECT_EQ(emailCode.EmailPattern, "d***@example.org");
  EXPECT_EQ(emailCode.EmailCodeLength, 6);
  EXPECT_EQ(emailCode.Code.Length, 0);  // the e-mail code's info is no phone code's
  EXPECT_EQ(steps.at("authorizationStateWaitOtherDeviceConfirmation").Link,
            "tg://login?token=AQKbX2llBgAAAKzZr5mhZG-0lHK5ZS1jtBMN4iMhVoS4n9kNvNv6Q1Fb");
  const TqvnLoginStep& premium = steps.at("authorizationStateWaitPremiumPurchase");
  EXPECT_EQ(premium.PremiumDays, 30);
  EXPECT_EQ(premium.SupportEmail, "login@stel.com");

  // Escaped texts arrive unescaped; the terms to accept, with an age.
  const TqvnLoginStep popup = StepOf(
      R"({"@type":"updateAuthorizationState","authorization_state":{"@type":"authorizationStateWaitRegistration","terms_of_service":{"@type":"termsOfService","text":{"@type":"formattedText","text":"Be \"kind\"\nalways","entities":[]},"min_user_age":16,"show_popup":true}}})");
  EXPECT_EQ(popup.TermsText, "Be \"kind\"\nalways");
  EXPECT_EQ(popup.MinUserAge, 16);
  EXPECT_TRUE(popup.TermsPopup);
}

// Where the code went, for every kind of code TDLib 1.8.67 sends.
TEST(LoginStep, TheCodePageSaysWhereTheCodeWent) {
  const struct {
    const char* Type;  // the authenticationCodeType object
    const char* Says;
    const char* Resend;  // the button's caption when the code can be sent again this way
  } kCases[] = {
      {R"({"@type":"authenticationCodeTypeTelegramMessage","length":5})",
       "We sent the code to the Telegram app on your other devices. It has 5 digits.",
       "Send the code again to the Telegram app"},
      {R"({"@type":"authenticationCodeTypeSms","length":6})",
       "We sent the code by SMS to +15550100. It has 6 digits.", "Send the code again by SMS"},
      {R"({"@type":"authenticationCodeTypeCall","length":5})",
       "Telegram is calling +15550100 to tell you the code. It has 5 digits.",
       "Send the code again by a phone call"},
      {R"({"@type":"authenticationCodeTypeFlashCall","pattern":"+1555*"})",
       "Telegram is calling +15550100 and hangs up at once: type the number that called you (it "
       "looks like +1555*).",
       "Send the code again by a missed call"},
      {R"({"@type":"authenticationCodeTypeMissedCall","phone_number_prefix":"+1555","length":4})",
       "Telegram is calling +15550100 and hangs up at once: the code is the last 4 digits of the "
       "number that called you, which begins with +1555.",
       "Send the code again by a missed call"},
      {R"({"@type":"authenticationCodeTypeFragment","url":"https://fragment.com/login","length":5})",
       "We sent the code to your anonymous number on Fragment: read it at "
       "https://fragment.com/login. It has 5 digits.",
       "Send the code again on Fragment"},
      {R"({"@type":"authenticationCodeTypeFirebaseAndroid","device_verification_parameters":{"@type":"firebaseDeviceVerificationParametersSafetyNet","nonce":"AQI="},"length":6})",
       "We sent the code by SMS to +15550100. It has 6 digits.", "Send the code again by SMS"},
      {R"({"@type":"authenticationCodeTypeFirebaseIos","receipt":"r","push_timeout":30,"length":6})",
       "We sent the code by SMS to +15550100. It has 6 digits.", "Send the code again by SMS"},
      {R"({"@type":"authenticationCodeTypeSmsWord","first_letter":"k"})",
       "We sent an SMS to +15550100: type the word in it, which begins with \"k\".",
       "Send the code again by SMS"},
      {R"({"@type":"authenticationCodeTypeSmsPhrase","first_word":"velvet"})",
       "We sent an SMS to +15550100: type the phrase in it, which begins with \"velvet\".",
       "Send the code again by SMS"},
      {R"({"@type":"authenticationCodeTypeOfALaterRelease","length":5})",
       "We sent the code to +15550100. It has 5 digits.", "Send the code again"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Type);
    const TqvnLoginStep step = StepOf(
        std::string(R"({"@type":"updateAuthorizationState","authorization_state":{"@type":"authorizationStateWaitCode","code_info":{"@type":"authenticationCodeInfo","phone_number":"15550100","type":)") +
        c.Type + R"(,"timeout":42}}})");
    EXPECT_EQ(CodeDeliveryText(step.Code), c.Says);
    EXPECT_EQ(ResendCaption(step.Code.Type), c.Resend);
    EXPECT_EQ(step.Code.NextType, "");  // none given: the code cannot be sent again
    EXPECT_EQ(step.Code.Timeout, 42);
  }
}

TEST(LoginStep, CountdownShowsMinutesAndSeconds) {
  const struct {
    int32_t Seconds;
    const char* Text;
  } kCases[] = {{42, "0:42"}, {5, "0:05"}, {60, "1:00"}, {125, "2:05"}, {0, "0:00"}, {-3, "0:00"}};
  for (const auto& c : kCases) EXPECT_EQ(CountdownText(c.Seconds), c.Text) << c.Seconds;
}

}  // namespace
}  // namespace qvn::test
