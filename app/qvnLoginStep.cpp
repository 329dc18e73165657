#include "app/qvnLoginStep.h"

#include <string_view>

namespace qvn {
namespace {

// The states that only pass, and the waiting page's words for them.
struct TPassingState {
  std::string_view State;
  const char* Waiting;
};
constexpr TPassingState kPassingStates[] = {
    {"authorizationStateWaitTdlibParameters", "Connecting to Telegram…"},
    {"authorizationStateWaitEncryptionKey", "Opening the database on this computer…"},
    {"authorizationStateLoggingOut", "Logging out…"},
    {"authorizationStateClosing", "Closing the session…"},
    {"authorizationStateClosed", "Logged out"},
};

struct TPageState {
  std::string_view State;
  TqvnLoginPage Page;
};
constexpr TPageState kPageStates[] = {
    {"authorizationStateWaitPhoneNumber", TqvnLoginPage::signIn},
    {"authorizationStateWaitCode", TqvnLoginPage::code},
    {"authorizationStateWaitPassword", TqvnLoginPage::password},
    {"authorizationStateWaitRegistration", TqvnLoginPage::registration},
    {"authorizationStateWaitEmailAddress", TqvnLoginPage::emailAddress},
    {"authorizationStateWaitEmailCode", TqvnLoginPage::emailCode},
    {"authorizationStateWaitOtherDeviceConfirmation", TqvnLoginPage::qrCode},
    {"authorizationStateWaitPremiumPurchase", TqvnLoginPage::premiumPurchase},
    {"authorizationStateReady", TqvnLoginPage::ready},
};

TqvnCodeInfo ReadCodeInfo(const TqvnTDLibObject& aInfo) {
  TqvnCodeInfo code;
  code.PhoneNumber = aInfo.Text("phone_number");
  const TqvnTDLibObject type = aInfo.Object("type");
  code.Type = type.Type();
  code.Length = type.Get<int32_t>("length");
  code.Url = type.Text("url");
  for (const char* member : {"pattern", "phone_number_prefix", "first_letter", "first_word"}) {
    if (type.Has(member)) code.Pattern = type.Text(member);
  }
  code.NextType = aInfo.Object("next_type").Type();
  code.Timeout = aInfo.Get<int32_t>("timeout");
  return code;
}

// TDLib writes the number without its plus sign.
std::string ShownNumber(const std::string& aPhoneNumber) {
  if (aPhoneNumber.empty()) return "your phone number";
  return aPhoneNumber.front() == '+' ? aPhoneNumber : "+" + aPhoneNumber;
}

std::string DigitsSentence(int32_t aLength) {
  if (aLength <= 0) return {};
  return " It has " + std::to_string(aLength) + (aLength == 1 ? " digit." : " digits.");
}

bool IsSms(std::string_view aType) {
  return aType == "authenticationCodeTypeSms" || aType == "authenticationCodeTypeFirebaseAndroid" ||
         aType == "authenticationCodeTypeFirebaseIos";
}

}  // namespace

TqvnLoginStep ReadLoginStep(const TqvnTDLibObject& aEvent) {
  const TqvnTDLibObject state =
      aEvent.Has("authorization_state") ? aEvent.Object("authorization_state") : aEvent;
  TqvnLoginStep step;
  step.State = state.Type();
  step.Waiting = "Waiting for Telegram…";
  for (const TPassingState& passing : kPassingStates) {
    if (passing.State == step.State) step.Waiting = passing.Waiting;
  }
  for (const TPageState& page : kPageStates) {
    if (page.State == step.State) step.Page = page.Page;
  }
  // The phone code's info and the e-mail code's share the member name "code_info".
  if (step.Page == TqvnLoginPage::code) step.Code = ReadCodeInfo(state.Object("code_info"));
  if (step.Page == TqvnLoginPage::emailCode) {
    step.EmailPattern = state.Text("code_info", "email_address_pattern");
    step.EmailCodeLength = state.Get<int32_t>("code_info", "length");
  }
  step.PasswordHint = state.Text("password_hint");
  const TqvnTDLibObject terms = state.Object("terms_of_service");
  step.TermsText = terms.Text("text", "text");
  step.MinUserAge = terms.Get<int32_t>("min_user_age");
  step.TermsPopup = terms.Get<bool>("show_popup");
  step.Link = state.Text("link");
  step.PremiumDays = state.Get<int32_t>("premium_day_count");
  step.SupportEmail = state.Text("support_email_address");
  return step;
}

std::string CodeDeliveryText(const TqvnCodeInfo& aCode) {
  const std::string number = ShownNumber(aCode.PhoneNumber);
  const std::string_view type = aCode.Type;
  if (type == "authenticationCodeTypeTelegramMessage") {
    return "We sent the code to the Telegram app on your other devices." +
           DigitsSentence(aCode.Length);
  }
  if (IsSms(type)) return "We sent the code by SMS to " + number + "." + DigitsSentence(aCode.Length);
  if (type == "authenticationCodeTypeCall") {
    return "Telegram is calling " + number + " to tell you the code." + DigitsSentence(aCode.Length);
  }
  if (type == "authenticationCodeTypeFlashCall") {
    return "Telegram is calling " + number +
           " and hangs up at once: type the number that called you (it looks like " +
           aCode.Pattern + ").";
  }
  if (type == "authenticationCodeTypeMissedCall") {
    return "Telegram is calling " + number + " and hangs up at once: the code is the last " +
           std::to_string(aCode.Length) + " digits of the number that called you, which begins " +
           "with " + aCode.Pattern + ".";
  }
  if (type == "authenticationCodeTypeFragment") {
    return "We sent the code to your anonymous number on Fragment: read it at " + aCode.Url + "." +
           DigitsSentence(aCode.Length);
  }
  if (type == "authenticationCodeTypeSmsWord") {
    return "We sent an SMS to " + number + ": type the word in it, which begins with \"" +
           aCode.Pattern + "\".";
  }
  if (type == "authenticationCodeTypeSmsPhrase") {
    return "We sent an SMS to " + number + ": type the phrase in it, which begins with \"" +
           aCode.Pattern + "\".";
  }
  return "We sent the code to " + number + "." + DigitsSentence(aCode.Length);
}

std::string ResendCaption(const std::string& aNextType) {
  const std::string_view type = aNextType;
  if (IsSms(type) || type == "authenticationCodeTypeSmsWord" ||
      type == "authenticationCodeTypeSmsPhrase") {
    return "Send the code again by SMS";
  }
  if (type == "authenticationCodeTypeCall") return "Send the code again by a phone call";
  if (type == "authenticationCodeTypeFlashCall" || type == "authenticationCodeTypeMissedCall") {
    return "Send the code again by a missed call";
  }
  if (type == "authenticationCodeTypeTelegramMessage") {
    return "Send the code again to the Telegram app";
  }
  if (type == "authenticationCodeTypeFragment") return "Send the code again on Fragment";
  return "Send the code again";
}

std::string CountdownText(int32_t aSeconds) {
  const int32_t seconds = aSeconds < 0 ? 0 : aSeconds;
  const int32_t rest = seconds % 60;
  return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace qvn
