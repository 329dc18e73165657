#include "app/qvnLoginScreen.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qvnQrImage.h"

namespace qvn {
namespace {

// The column the pages are laid out in, centred in the screen.
constexpr int kColumnWidth = 420;
// The QR code is drawn about this wide, in whole pixels per module.
constexpr int kQrPixels = 264;

QString Q(const std::string& aText) {
  return QString::fromStdString(aText);
}

template <typename T>
T* Named(T* aWidget, const char* aName) {
  aWidget->setObjectName(QString::fromLatin1(aName));
  return aWidget;
}

QLabel* Words(QWidget* aParent, const char* aName, const QString& aText = {}) {
  auto* label = Named(new QLabel(aText, aParent), aName);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QPushButton* Button(QWidget* aParent, const char* aName, const char* aCaption) {
  auto* button = Named(new QPushButton(QString::fromUtf8(aCaption), aParent), aName);
  button->setAutoDefault(false);
  return button;
}

// A secondary action, drawn as a link.
QPushButton* LinkButton(QWidget* aParent, const char* aName, const char* aCaption) {
  QPushButton* button = Button(aParent, aName, aCaption);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-align: left; }"));
  return button;
}

QLineEdit* Entry(QWidget* aParent, const char* aName) {
  return Named(new QLineEdit(aParent), aName);
}

QVBoxLayout* Column(QWidget* aPage) {
  return static_cast<QVBoxLayout*>(aPage->layout());
}

}  // namespace

TqvnLoginScreen::TqvnLoginScreen(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("LoginScreen"));
  FPages = Named(new QStackedWidget(this), "stackLogin");
  FPages->setFixedWidth(kColumnWidth);
  auto* outer = new QHBoxLayout(this);
  outer->addStretch(1);
  auto* middle = new QVBoxLayout();
  middle->addStretch(1);
  middle->addWidget(FPages);
  middle->addStretch(2);
  outer->addLayout(middle);
  outer->addStretch(1);

  BuildSignIn();
  BuildWaiting();
  BuildCode();
  BuildPassword();
  BuildRegistration();
  BuildEmailAddress();
  BuildEmailCode();
  BuildQrCode();
  BuildPremium();
  // Each page keeps its controls together at the top of the column the tallest one sets.
  for (int page = 0; page < FPages->count(); ++page) Column(FPages->widget(page))->addStretch(1);
  ShowSignIn();
}

// ---- The pages ----

TqvnLoginScreen::TPage TqvnLoginScreen::NewPage(const char* aName, const char* aHeading,
                                                const char* aPrimary) {
  TPage page;
  page.Page = Named(new QWidget(FPages), aName);
  auto* column = new QVBoxLayout(page.Page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const QString name = QString::fromLatin1(aName).mid(3);  // "pnlCode" -> "Code"
  page.Heading = new QLabel(QString::fromUtf8(aHeading), page.Page);
  page.Heading->setObjectName(QStringLiteral("lbl%1Heading").arg(name));
  QFont big = page.Heading->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  page.Heading->setFont(big);
  page.Heading->setWordWrap(true);
  column->addWidget(page.Heading);
  page.Explanation = new QLabel(page.Page);
  page.Explanation->setObjectName(QStringLiteral("lbl%1Explanation").arg(name));
  page.Explanation->setWordWrap(true);
  page.Explanation->setTextFormat(Qt::PlainText);
  column->addWidget(page.Explanation);
  if (aPrimary != nullptr) {
    page.Primary = new QPushButton(QString::fromUtf8(aPrimary), page.Page);
    page.Primary->setObjectName(QStringLiteral("btn%1").arg(name));
    page.Primary->setAutoDefault(false);
  }
  page.Error = new QLabel(page.Page);
  page.Error->setObjectName(QStringLiteral("lbl%1Error").arg(name));
  page.Error->setWordWrap(true);
  page.Error->setTextFormat(Qt::PlainText);
  page.Error->setStyleSheet(QStringLiteral("color: #c0392b;"));
  page.Error->hide();
  FPages->addWidget(page.Page);
  return page;
}

void TqvnLoginScreen::BuildSignIn() {
  FSignInPage = NewPage("pnlSignIn", "Sign in to Telegram", nullptr);
  QWidget* page = FSignInPage.Page;
  FSignInPage.Explanation->setText(QStringLiteral(
      "Enter your phone number with its country code, or log in as a bot with its token."));

  FApplicationToggle = Named(new QToolButton(page), "btnApplication");
  FApplicationToggle->setText(QStringLiteral("Your Telegram application"));
  FApplicationToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FApplicationToggle->setCheckable(true);
  FApplicationToggle->setAutoRaise(true);
  FApplication = Named(new QFrame(page), "pnlApplication");
  FApplication->setFrameShape(QFrame::StyledPanel);
  FSignIn.ApiIdCaption = Named(new QLabel(QStringLiteral("API Id"), FApplication), "Label2");
  FSignIn.ApiHashCaption = Named(new QLabel(QStringLiteral("API Hash"), FApplication), "Label1");
  FSignIn.ApiId = Entry(FApplication, "txtApiId");
  FSignIn.ApiHash = Entry(FApplication, "txtApiHash");
  auto* where = Words(FApplication, "lblApplicationExplanation",
                      QStringLiteral("Create them once at my.telegram.org, under API development "
                                     "tools. They name this program, not your account."));
  auto* application = new QGridLayout(FApplication);
  application->addWidget(FSignIn.ApiIdCaption, 0, 0);
  application->addWidget(FSignIn.ApiId, 0, 1);
  application->addWidget(FSignIn.ApiHashCaption, 1, 0);
  application->addWidget(FSignIn.ApiHash, 1, 1);
  application->addWidget(where, 2, 0, 1, 2);
  connect(FApplicationToggle, &QToolButton::toggled, this, [this](bool aOpen) {
    FApplication->setVisible(aOpen);
    FApplicationToggle->setArrowType(aOpen ? Qt::DownArrow : Qt::RightArrow);
  });
  FApplicationToggle->setArrowType(Qt::RightArrow);
  FApplication->hide();

  FSignIn.PhoneNumberCaption =
      Named(new QLabel(QStringLiteral("Phone Number"), page), "Label3");
  FSignIn.PhoneNumber = Entry(page, "txtPhoneNumber");
  FSignIn.PhoneNumber->setPlaceholderText(QStringLiteral("+44 7700 900123"));
  FSignIn.LoginBot = Named(new QCheckBox(QStringLiteral("Login as Bot"), page), "chkLoginBot");
  FSignIn.BotTokenCaption = Named(new QLabel(QStringLiteral("Bot Token"), page), "Label4");
  FSignIn.BotToken = Entry(page, "txtBotToken");
  FSignIn.BotToken->setEnabled(false);
  FSignIn.Start = Button(page, "btnStart", "Start");
  FSignIn.Start->setDefault(true);
  FSignIn.QrLogin = Button(page, "btnQrLogin", "Log in by QR code");
  FSignIn.Stop = Button(page, "btnStop", "Stop");
  QLabel* captions[] = {FSignIn.ApiIdCaption, FSignIn.ApiHashCaption, FSignIn.PhoneNumberCaption,
                        FSignIn.BotTokenCaption};
  QLineEdit* edits[] = {FSignIn.ApiId, FSignIn.ApiHash, FSignIn.PhoneNumber, FSignIn.BotToken};
  for (size_t i = 0; i < std::size(edits); ++i) captions[i]->setBuddy(edits[i]);
  // A bot logs in with its token only.
  connect(FSignIn.LoginBot, &QCheckBox::toggled, FSignIn.QrLogin,
          [this](bool aBot) { FSignIn.QrLogin->setVisible(!aBot); });

  auto* entries = new QGridLayout();
  entries->addWidget(FSignIn.PhoneNumberCaption, 0, 0);
  entries->addWidget(FSignIn.PhoneNumber, 0, 1);
  entries->addWidget(FSignIn.LoginBot, 1, 1);
  entries->addWidget(FSignIn.BotTokenCaption, 2, 0);
  entries->addWidget(FSignIn.BotToken, 2, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(FSignIn.Start);
  buttons->addWidget(FSignIn.QrLogin);
  buttons->addStretch(1);
  buttons->addWidget(FSignIn.Stop);
  QVBoxLayout* column = Column(page);
  column->addWidget(FApplicationToggle, 0, Qt::AlignLeft);
  column->addWidget(FApplication);
  column->addLayout(entries);
  column->addWidget(FSignInPage.Error);
  column->addLayout(buttons);
  for (QLineEdit* edit : edits) {
    connect(edit, &QLineEdit::returnPressed, FSignIn.Start, &QPushButton::click);
  }
  FSignInPage.Entry = FSignIn.PhoneNumber;
}

void TqvnLoginScreen::BuildWaiting() {
  FWaiting = NewPage("pnlWaiting", "Connecting to Telegram…", nullptr);
  FWaiting.Explanation->hide();
  FConnection = Words(FWaiting.Page, "lblWaitingConnection");
  FWaitingStop = Button(FWaiting.Page, "btnWaitingStop", "Stop");
  QVBoxLayout* column = Column(FWaiting.Page);
  column->addWidget(FConnection);
  column->addWidget(FWaiting.Error);
  column->addWidget(FWaitingStop, 0, Qt::AlignLeft);
  connect(FWaitingStop, &QPushButton::clicked, this, &TqvnLoginScreen::StopWanted);
}

void TqvnLoginScreen::AddAnotherNumber(TPage& aPage, const char* aName) {
  aPage.AnotherNumber = LinkButton(aPage.Page, aName, "Use another number");
  Column(aPage.Page)->addWidget(aPage.AnotherNumber, 0, Qt::AlignLeft);
  connect(aPage.AnotherNumber, &QPushButton::clicked, this,
          &TqvnLoginScreen::AnotherNumberWanted);
}

void TqvnLoginScreen::BuildCode() {
  FCode = NewPage("pnlCode", "Enter the code", "Log in");
  FCode.Primary->setObjectName(QStringLiteral("btnCheckCode"));
  FCode.Explanation->setObjectName(QStringLiteral("lblCodeDelivery"));
  FCode.Explanation->setTextFormat(Qt::RichText);
  FCode.Explanation->setTextInteractionFlags(Qt::TextBrowserInteraction);
  connect(FCode.Explanation, &QLabel::linkActivated, this, &TqvnLoginScreen::LinkActivated);
  FCode.Entry = Entry(FCode.Page, "txtCode");
  FCode.Entry->setPlaceholderText(QStringLiteral("Code"));
  FResend = LinkButton(FCode.Page, "btnResendCode", "Send the code again");
  FResendTimer = new QTimer(this);
  FResendTimer->setInterval(1000);
  connect(FResendTimer, &QTimer::timeout, this, [this] {
    FResendLeft = std::max(0, FResendLeft - 1);
    UpdateResend();
  });
  QVBoxLayout* column = Column(FCode.Page);
  column->addWidget(FCode.Entry);
  column->addWidget(FCode.Error);
  column->addWidget(FCode.Primary, 0, Qt::AlignLeft);
  column->addWidget(FResend, 0, Qt::AlignLeft);
  AddAnotherNumber(FCode, "btnCodeOtherNumber");
  Answered(FCode, {FCode.Entry}, QStringLiteral("Type the code first."),
           [this] { emit CodeEntered(FCode.Entry->text().trimmed()); });
  connect(FResend, &QPushButton::clicked, this, [this] {
    SetError(FCode, {});
    FResend->setEnabled(false);
    emit ResendWanted();
  });
}

void TqvnLoginScreen::BuildPassword() {
  FPassword = NewPage("pnlPassword", "Enter your password", "Log in");
  FPassword.Primary->setObjectName(QStringLiteral("btnCheckPassword"));
  FPassword.Explanation->setText(QStringLiteral(
      "Your account is protected with a password of its own (two-step verification)."));
  FPasswordHint = Words(FPassword.Page, "lblPasswordHint");
  FPassword.Entry = Entry(FPassword.Page, "txtPassword");
  FPassword.Entry->setEchoMode(QLineEdit::Password);
  FPassword.Entry->setPlaceholderText(QStringLiteral("Password"));
  FShowPassword = Named(new QCheckBox(QStringLiteral("Show the password"), FPassword.Page),
                        "chkShowPassword");
  connect(FShowPassword, &QCheckBox::toggled, this, [this](bool aShow) {
    FPassword.Entry->setEchoMode(aShow ? QLineEdit::Normal : QLineEdit::Password);
  });
  QVBoxLayout* column = Column(FPassword.Page);
  column->addWidget(FPasswordHint);
  column->addWidget(FPassword.Entry);
  column->addWidget(FShowPassword);
  column->addWidget(FPassword.Error);
  column->addWidget(FPassword.Primary, 0, Qt::AlignLeft);
  AddAnotherNumber(FPassword, "btnPasswordOtherNumber");
  // A password is sent as typed, blanks included.
  Answered(FPassword, {FPassword.Entry}, QStringLiteral("Type the password first."),
           [this] { emit PasswordEntered(FPassword.Entry->text()); });
}

void TqvnLoginScreen::BuildRegistration() {
  FRegistration = NewPage("pnlRegistration", "Create your account", "Sign up");
  FRegistration.Primary->setObjectName(QStringLiteral("btnRegister"));
  FRegistration.Explanation->setText(QStringLiteral(
      "No Telegram account uses this phone number yet. Enter your name to create one."));
  FRegistration.Entry = Entry(FRegistration.Page, "txtFirstName");
  FRegistration.Entry->setPlaceholderText(QStringLiteral("First name"));
  FLastName = Entry(FRegistration.Page, "txtLastName");
  FLastName->setPlaceholderText(QStringLiteral("Last name (optional)"));
  FTerms = Named(new QPlainTextEdit(FRegistration.Page), "txtTerms");
  FTerms->setReadOnly(true);
  FTerms->setMaximumHeight(150);
  FMinimumAge = Words(FRegistration.Page, "lblMinimumAge");
  FAcceptTerms = Named(
      new QCheckBox(QStringLiteral("I accept the terms of service"), FRegistration.Page),
      "chkAcceptTerms");
  connect(FAcceptTerms, &QCheckBox::toggled, this, [this] { UpdateRegisterButton(); });
  QVBoxLayout* column = Column(FRegistration.Page);
  column->addWidget(FRegistration.Entry);
  column->addWidget(FLastName);
  column->addWidget(FTerms);
  column->addWidget(FMinimumAge);
  column->addWidget(FAcceptTerms);
  column->addWidget(FRegistration.Error);
  column->addWidget(FRegistration.Primary, 0, Qt::AlignLeft);
  AddAnotherNumber(FRegistration, "btnRegistrationOtherNumber");
  Answered(FRegistration, {FRegistration.Entry, FLastName},
           QStringLiteral("Type your first name first."), [this] {
             emit NamesEntered(FRegistration.Entry->text().trimmed(),
                               FLastName->text().trimmed());
           });
}

void TqvnLoginScreen::BuildEmailAddress() {
  FEmailAddress = NewPage("pnlEmailAddress", "Enter your e-mail address", "Send the code");
  FEmailAddress.Explanation->setText(QStringLiteral(
      "Telegram asks for an e-mail address for this account. It sends a code there, and later "
      "login codes too."));
  FEmailAddress.Entry = Entry(FEmailAddress.Page, "txtEmailAddress");
  FEmailAddress.Entry->setPlaceholderText(QStringLiteral("name@example.org"));
  QVBoxLayout* column = Column(FEmailAddress.Page);
  column->addWidget(FEmailAddress.Entry);
  column->addWidget(FEmailAddress.Error);
  column->addWidget(FEmailAddress.Primary, 0, Qt::AlignLeft);
  AddAnotherNumber(FEmailAddress, "btnEmailAddressOtherNumber");
  Answered(FEmailAddress, {FEmailAddress.Entry}, QStringLiteral("Type the e-mail address first."),
           [this] { emit EmailAddressEntered(FEmailAddress.Entry->text().trimmed()); });
}

void TqvnLoginScreen::BuildEmailCode() {
  FEmailCode = NewPage("pnlEmailCode", "Enter the code from your e-mail", "Log in");
  FEmailCode.Entry = Entry(FEmailCode.Page, "txtEmailCode");
  FEmailCode.Entry->setPlaceholderText(QStringLiteral("Code"));
  QVBoxLayout* column = Column(FEmailCode.Page);
  column->addWidget(FEmailCode.Entry);
  column->addWidget(FEmailCode.Error);
  column->addWidget(FEmailCode.Primary, 0, Qt::AlignLeft);
  AddAnotherNumber(FEmailCode, "btnEmailCodeOtherNumber");
  Answered(FEmailCode, {FEmailCode.Entry}, QStringLiteral("Type the code first."),
           [this] { emit EmailCodeEntered(FEmailCode.Entry->text().trimmed()); });
}

void TqvnLoginScreen::BuildQrCode() {
  FQrCode = NewPage("pnlQrCode", "Log in by QR code", nullptr);
  FQrCode.Explanation->setText(QStringLiteral(
      "Open Telegram on your phone, go to Settings > Devices > Link Desktop Device and scan this "
      "code."));
  FQrPicture = Named(new QLabel(FQrCode.Page), "lblQrCode");
  FQrPicture->setAlignment(Qt::AlignCenter);
  FQrPicture->setMinimumHeight(kQrPixels);
  FPhoneLogin = LinkButton(FQrCode.Page, "btnPhoneLogin", "Log in by phone number instead");
  QVBoxLayout* column = Column(FQrCode.Page);
  column->addWidget(FQrPicture);
  column->addWidget(FQrCode.Error);
  column->addWidget(FPhoneLogin, 0, Qt::AlignLeft);
  connect(FPhoneLogin, &QPushButton::clicked, this, &TqvnLoginScreen::PhoneLoginWanted);
}

void TqvnLoginScreen::BuildPremium() {
  FPremium = NewPage("pnlPremium", "Telegram Premium is needed", nullptr);
  QVBoxLayout* column = Column(FPremium.Page);
  column->addWidget(FPremium.Error);
  AddAnotherNumber(FPremium, "btnPremiumOtherNumber");
}

// ---- Showing pages ----

TqvnLoginScreen::TPage* TqvnLoginScreen::PageOf(const QWidget* aPage) {
  for (TPage* page : {&FSignInPage, &FWaiting, &FCode, &FPassword, &FRegistration,
                      &FEmailAddress, &FEmailCode, &FQrCode, &FPremium}) {
    if (page->Page == aPage) return page;
  }
  return nullptr;
}

void TqvnLoginScreen::Show(TPage& aPage) {
  const bool anew = FPages->currentWidget() != aPage.Page;
  SetError(aPage, {});
  if (aPage.Primary != nullptr) aPage.Primary->setEnabled(true);
  if (anew && aPage.Page != FSignInPage.Page) {
    for (QLineEdit* edit : aPage.Page->findChildren<QLineEdit*>()) edit->clear();
  }
  FPages->setCurrentWidget(aPage.Page);
  if (aPage.Entry != nullptr && aPage.Entry->isEnabled() && isVisible()) aPage.Entry->setFocus();
}

void TqvnLoginScreen::SetError(TPage& aPage, const QString& aText) {
  aPage.Error->setText(aText);
  aPage.Error->setVisible(!aText.isEmpty());
}

void TqvnLoginScreen::Answered(TPage& aPage, const std::vector<QLineEdit*>& aEnterPresses,
                               const QString& aMissing, std::function<void()> aSend) {
  for (QLineEdit* edit : aEnterPresses) {
    connect(edit, &QLineEdit::returnPressed, aPage.Primary, &QPushButton::click);
  }
  connect(aPage.Primary, &QPushButton::clicked, this,
          [this, &aPage, aMissing, send = std::move(aSend)] {
            if (aPage.Entry->text().trimmed().isEmpty()) {
              SetError(aPage, aMissing);
              aPage.Entry->setFocus();
              return;
            }
            SetError(aPage, {});
            aPage.Primary->setEnabled(false);
            send();
          });
}

void TqvnLoginScreen::ShowSignIn(bool aOpenApplication) {
  if (aOpenApplication || FSignIn.ApiId->text().trimmed().isEmpty() ||
      FSignIn.ApiHash->text().trimmed().isEmpty()) {
    FApplicationToggle->setChecked(true);
  }
  Show(FSignInPage);
}

void TqvnLoginScreen::ShowWaiting(const QString& aHeading) {
  FWaiting.Heading->setText(aHeading);
  Show(FWaiting);
}

void TqvnLoginScreen::SetConnectionText(const QString& aText) {
  FConnection->setText(aText);
}

void TqvnLoginScreen::ShowStep(const TqvnLoginStep& aStep) {
  switch (aStep.Page) {
    case TqvnLoginPage::signIn:
      ShowSignIn();
      return;
    case TqvnLoginPage::waiting:
    case TqvnLoginPage::ready:
      ShowWaiting(Q(aStep.Waiting));
      return;
    case TqvnLoginPage::code: {
      const QString delivery = Q(CodeDeliveryText(aStep.Code)).toHtmlEscaped();
      const QString url = Q(aStep.Code.Url).toHtmlEscaped();
      // The Fragment address is a link to open.
      FCode.Explanation->setText(
          url.isEmpty() ? delivery
                        : QString(delivery).replace(
                              url, QStringLiteral("<a href=\"%1\">%1</a>").arg(url)));
      FResendNextType = aStep.Code.NextType;
      FResendLeft = aStep.Code.Timeout;
      UpdateResend();
      Show(FCode);
      return;
    }
    case TqvnLoginPage::password:
      FPasswordHint->setText(aStep.PasswordHint.empty()
                                 ? QString()
                                 : QStringLiteral("Hint: %1").arg(Q(aStep.PasswordHint)));
      FPasswordHint->setVisible(!aStep.PasswordHint.empty());
      Show(FPassword);
      return;
    case TqvnLoginPage::registration:
      FTerms->setPlainText(Q(aStep.TermsText));
      FTerms->setVisible(!aStep.TermsText.empty());
      FMinimumAge->setText(
          aStep.MinUserAge > 0
              ? QStringLiteral("You must be at least %1 years old to use Telegram.")
                    .arg(aStep.MinUserAge)
              : QString());
      FMinimumAge->setVisible(aStep.MinUserAge > 0);
      FAcceptTerms->setVisible(aStep.TermsPopup);
      if (FPages->currentWidget() != FRegistration.Page) FAcceptTerms->setChecked(false);
      Show(FRegistration);
      UpdateRegisterButton();
      return;
    case TqvnLoginPage::emailAddress:
      Show(FEmailAddress);
      return;
    case TqvnLoginPage::emailCode: {
      QString sent = QStringLiteral("We sent a code to %1.")
                         .arg(aStep.EmailPattern.empty() ? QStringLiteral("your e-mail address")
                                                         : Q(aStep.EmailPattern));
      if (aStep.EmailCodeLength > 0) {
        sent += QStringLiteral(" It has %1 digits.").arg(aStep.EmailCodeLength);
      }
      FEmailCode.Explanation->setText(sent);
      Show(FEmailCode);
      return;
    }
    case TqvnLoginPage::qrCode:
      DrawQrCode(aStep.Link);
      Show(FQrCode);
      return;
    case TqvnLoginPage::premiumPurchase: {
      QString words = QStringLiteral(
          "To log in with this phone number on a computer, Telegram asks for a Telegram Premium "
          "subscription. It can only be bought in an official Telegram app on a phone; log in "
          "here again once it is active.");
      if (!aStep.SupportEmail.empty()) {
        words += QStringLiteral(" Questions: %1.").arg(Q(aStep.SupportEmail));
      }
      FPremium.Explanation->setText(words);
      Show(FPremium);
      return;
    }
  }
}

void TqvnLoginScreen::ShowRefusal(const QString& aText) {
  TPage* page = PageOf(FPages->currentWidget());
  if (page == nullptr) return;
  SetError(*page, aText);
  if (page->Primary != nullptr) page->Primary->setEnabled(true);
  if (page == &FCode) UpdateResend();
  if (page->Entry != nullptr && page->Entry->isEnabled()) {
    page->Entry->setFocus();
    page->Entry->selectAll();
  }
}

QWidget* TqvnLoginScreen::CurrentPage() const {
  return FPages->currentWidget();
}

std::vector<QWidget*> TqvnLoginScreen::TabOrder() const {
  return {FApplicationToggle,       FSignIn.ApiId,         FSignIn.ApiHash,
          FSignIn.PhoneNumber,      FSignIn.LoginBot,      FSignIn.BotToken,
          FSignIn.Start,            FSignIn.QrLogin,       FSignIn.Stop,
          FWaitingStop,             FCode.Entry,           FCode.Primary,
          FResend,                  FCode.AnotherNumber,   FPassword.Entry,
          FShowPassword,            FPassword.Primary,     FPassword.AnotherNumber,
          FRegistration.Entry,      FLastName,             FTerms,
          FAcceptTerms,             FRegistration.Primary, FRegistration.AnotherNumber,
          FEmailAddress.Entry,      FEmailAddress.Primary, FEmailAddress.AnotherNumber,
          FEmailCode.Entry,         FEmailCode.Primary,    FEmailCode.AnotherNumber,
          FPhoneLogin,              FPremium.AnotherNumber};
}

// ---- The parts that change ----

void TqvnLoginScreen::UpdateResend() {
  FResend->setVisible(!FResendNextType.empty());
  const QString caption = Q(ResendCaption(FResendNextType));
  if (FResendLeft > 0) {
    FResend->setText(caption + QStringLiteral(" in ") + Q(CountdownText(FResendLeft)));
    FResend->setEnabled(false);
    if (!FResendTimer->isActive()) FResendTimer->start();
  } else {
    FResend->setText(caption);
    FResend->setEnabled(true);
    FResendTimer->stop();
  }
}

void TqvnLoginScreen::UpdateRegisterButton() {
  FRegistration.Primary->setEnabled(!FAcceptTerms->isVisibleTo(FRegistration.Page) ||
                                    FAcceptTerms->isChecked());
}

void TqvnLoginScreen::DrawQrCode(const std::string& aLink) {
  const int modules = QrCodeWidth(aLink);
  if (modules == 0) {
    FQrPicture->clear();
    SetError(FQrCode, QStringLiteral("The QR code could not be drawn. Log in by phone number "
                                     "instead."));
    return;
  }
  FQrPicture->setPixmap(QPixmap::fromImage(QrCodeImage(aLink, kQrPixels / modules)));
}

}  // namespace qvn
