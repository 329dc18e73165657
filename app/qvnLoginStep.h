// What one of TDLib's authorization states asks of the user, read whole from its
// "updateAuthorizationState" event (code_info, password_hint, terms_of_service, link, ...), and
// the words the login screen says about it.
//
// The window reads each such event as it arrives (ApplyEvent) and hands the step to its login
// screen (qvnLoginScreen.h), which shows the page of TqvnLoginStep::Page. Every state of TDLib
// 1.8.0 to 1.8.67 has a page; the passing ones (parameters, the database key, logging out,
// closing, closed) show the waiting page with Waiting in words. Members that are absent keep their
// zero values; texts are unescaped. Pure functions: any thread.
#ifndef QVN_APP_QVNLOGINSTEP_H
#define QVN_APP_QVNLOGINSTEP_H

#include <cstdint>
#include <string>

#include "client/qvnTelegram_Reading.h"

namespace qvn {

enum class TqvnLoginPage {
  signIn,           // the API id and hash, the phone number or bot token, Start
  waiting,          // TDLib is busy: Waiting says with what
  code,             // the code TDLib sent (Code)
  password,         // the account's two-step verification password
  registration,     // the first and last name of a new account, and the terms of service
  emailAddress,     // an e-mail address to log in with (TDLib 1.8.6 and later)
  emailCode,        // the code sent to that address
  qrCode,           // Link as a QR code, for a logged-in phone to scan
  premiumPurchase,  // Telegram asks for a Premium subscription first
  ready,            // logged in: the chats
};

// An "authenticationCodeInfo": where the code went and how it may be sent again.
struct TqvnCodeInfo {
  std::string PhoneNumber;
  std::string Type;  // the "@type" of its "type": "authenticationCodeTypeSms", ...
  int32_t Length = 0;
  std::string Url;      // authenticationCodeTypeFragment: where the code can be read
  std::string Pattern;  // a flash call's number pattern, a missed call's number prefix, the
                        // first letter of an SMS word or the first word of an SMS phrase
  std::string NextType;  // the "@type" of "next_type"; "" when the code cannot be sent again
  int32_t Timeout = 0;   // seconds before it can be sent again
};

struct TqvnLoginStep {
  std::string State;  // the "@type" of the authorization state
  TqvnLoginPage Page = TqvnLoginPage::waiting;
  std::string Waiting;  // the waiting page's heading, in words
  TqvnCodeInfo Code;
  std::string PasswordHint;
  std::string TermsText;  // the terms of service, plain text
  int32_t MinUserAge = 0;
  bool TermsPopup = false;  // the terms must be accepted before signing up
  std::string EmailPattern;
  int32_t EmailCodeLength = 0;
  std::string Link;  // the link of authorizationStateWaitOtherDeviceConfirmation
  int32_t PremiumDays = 0;
  std::string SupportEmail;
};

// The step of an "updateAuthorizationState" event (or of the state object itself). A state this
// release of the window does not know shows the waiting page.
TqvnLoginStep ReadLoginStep(const TqvnTDLibObject& aEvent);

// Where the code went, as one or two sentences: "We sent the code by SMS to +15550100. It has
// 5 digits."
std::string CodeDeliveryText(const TqvnCodeInfo& aCode);

// The caption of the button that sends the code again by aNextType: "Send the code again by
// SMS", "Send the code again by a phone call", ...
std::string ResendCaption(const std::string& aNextType);

// Seconds as minutes and seconds: "0:42", "2:05".
std::string CountdownText(int32_t aSeconds);

}  // namespace qvn

#endif  // QVN_APP_QVNLOGINSTEP_H
