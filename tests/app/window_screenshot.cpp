// Saves pictures of the main window for the documentation, from the scripted logged-in account
// of the window's tests (ScriptedAccount.h, its dates moved to today), with the real Qt platform
// of the session (for example under xvfb-run):
//
//   xvfb-run -a -s "-screen 0 1280x800x24" app_window_screenshot docs/screenshot.png
//       docs/screenshot-login-error.png      (one line)
//
// The first picture is a conversation: its history, a photo being downloaded, a message being
// sent and one being typed. The second, when named, is the login screen's code page after a
// rejected code (as "--code" saves it). With "--composer FOLDER" instead it saves the message
// box's pictures in FOLDER: drafts.png (a chat's draft in the chat list), message-menu.png (a
// message's context menu), reply.png (a reply being composed) and chat-picker.png (the chat
// picker of "All chats", searching). With "--proxies FILE" it saves the proxy manager: two
// proxies, one pinged, and a third one's link open in the add form. With "--chat TITLE FILE" it
// saves the first picture with the chat whose title starts with TITLE. The login screen: with
// "--login FILE" its sign-in page, with "--code FILE" the code page (the code sent by SMS, "Send
// the code again" counting down, a wrong code refused), with "--qr FILE" the QR code to scan.
// With "--notification FILE" it saves the screen with the desktop's notification of a new
// message (run it where a notification service answers on the session bus, for example
// `dbus-run-session sh -c 'dunst & sleep 1; app_window_screenshot --notification FILE'`).
// With "--search QUERY FILE" it saves the chat list searched for QUERY, with what TDLib's
// searches answer (a public chat made up for the picture under "Global search"); with "--find
// TITLE QUERY FILE" the conversation of the chat whose title starts with TITLE, its messages
// searched for QUERY and the newest one holding it shown.
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedAccount.h"
#include "ScriptedDialogs.h"
#include "ScriptedProxies.h"
#include "app/FQVNTelegram.h"
#include "app/qvnChatRows.h"
#include "app/qvnConversationModel.h"
#include "app/qvnConversationView.h"
#include "app/qvnDesktopNotifications.h"
#include "app/qvnTrayIcon.h"
#include "app/qvnProxyManager.h"
#include "app/qvnQtDialogs.h"
#include "fake_tdjson.h"
#include "tests/support/TempDir.h"

namespace {

using qvn::test::TScriptedAccount;

// Runs the event loop for aMilliseconds, and with it the client's ticks.
void Settle(int aMilliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < aMilliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

void Deliver(const std::vector<std::string>& aEvents) {
  for (const std::string& event : aEvents) fake_td_queue_event(event.c_str());
  QElapsedTimer timer;
  timer.start();
  while (fake_td_pending_events() > 0 && timer.elapsed() < 20000) Settle(50);
  Settle(200);
}

void StartLogin(qvn::TFRMQVNTelegram& aWindow) {
  aWindow.findChild<QLineEdit*>("txtApiId")->setText("94575");
  aWindow.findChild<QLineEdit*>("txtApiHash")->setText("a3406de8d171bb422bb6ddf3bbd800e2");
  aWindow.findChild<QLineEdit*>("txtPhoneNumber")->setText("+15550100");
  aWindow.findChild<QPushButton*>("btnStart")->click();
}

// Starts the scripted login, types its code on the login screen, and lets the account's users
// and chats (their dates moved by aShift) arrive.
void LogIn(qvn::TFRMQVNTelegram& aWindow, int64_t aShift) {
  StartLogin(aWindow);
  Deliver(TScriptedAccount::LoginUntilCodeEvents());
  aWindow.findChild<QLineEdit*>("txtCode")->setText(QStringLiteral("24680"));
  aWindow.findChild<QPushButton*>("btnCheckCode")->click();
  std::vector<std::string> events = TScriptedAccount::LoginAfterCodeEvents();
  for (const std::string& event : TScriptedAccount::AccountEvents(aShift)) events.push_back(event);
  Deliver(events);
}

bool Save(const QPixmap& aPicture, const char* aPath) {
  const bool saved = aPicture.save(QString::fromLocal8Bit(aPath));
  std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", aPath);
  return saved;
}

bool Conversation(const char* aPath, const QString& aChat) {
  qvn::test::TTempDir dir;
  // The history's last message a quarter of an hour ago.
  const int64_t shift = static_cast<int64_t>(std::time(nullptr)) - 900 - 1767613742;
  TScriptedAccount account(dir.File(""), shift);
  account.PageSize = 50;
  account.HoldDownloads = true;
  account.DownloadSteps = 2;
  qvn::test::TScriptedDialogs dialogs;
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  window.QvnTelegram().SetEventsPerTick(100);
  window.resize(980, 700);
  window.show();
  LogIn(window, shift);

  auto* chats = window.findChild<QListWidget*>("listChats");
  for (int row = 0; row < chats->count(); ++row) {
    if (!chats->item(row)->text().startsWith(aChat)) continue;
    chats->setCurrentRow(row);
    emit chats->itemClicked(chats->item(row));
  }
  Deliver({});
  auto* conversation = window.findChild<qvn::TqvnConversationView*>("listConversation");
  for (int row = 0; row < conversation->model()->rowCount(); ++row) {
    const QModelIndex index = conversation->model()->index(row, 0);
    if (index.data().toString().contains("Photo (")) {
      emit conversation->MessageClicked(index.data(qvn::TqvnConversationModel::kMessageIdRole).toLongLong(), {});
    }
  }
  Deliver({});
  account.Outcomes = {{TScriptedAccount::TOutcome::hold}};
  window.findChild<QPlainTextEdit*>("txtMessage")->setPlainText("See you at **8** tonight");
  window.findChild<QPushButton*>("btnSendMessage")->click();
  Deliver({});
  window.findChild<QPlainTextEdit*>("txtMessage")->setPlainText("Can someone bring a rope?");
  conversation->scrollToBottom();
  Settle(300);
  const bool saved = Save(window.grab(), aPath);
  window.QvnTelegram().SetActive(false);
  return saved;
}

// The window logged in to the scripted account (its dates moved by aShift) and shown.
void ShowLoggedIn(qvn::TFRMQVNTelegram& aWindow, int64_t aShift) {
  aWindow.QvnTelegram().SetEventsPerTick(100);
  aWindow.resize(980, 700);
  aWindow.show();
  LogIn(aWindow, aShift);
}

// Opens the chat whose title starts with aTitle.
void OpenChat(qvn::TFRMQVNTelegram& aWindow, const QString& aTitle) {
  auto* chats = aWindow.findChild<QListWidget*>("listChats");
  for (int row = 0; row < chats->count(); ++row) {
    if (!chats->item(row)->text().startsWith(aTitle)) continue;
    chats->setCurrentRow(row);
    emit chats->itemClicked(chats->item(row));
    break;
  }
  Deliver({});
}

// The last request of aType sent, or "".
std::string LastSentOfType(const std::string& aType) {
  std::string last;
  for (const std::string& text : fake_td::Sent()) {
    if (text.find("\"@type\": \"" + aType + "\"") != std::string::npos ||
        text.find("\"@type\":\"" + aType + "\"") != std::string::npos) {
      last = text;
    }
  }
  return last;
}

// aAnswer (a whole object) as TDLib's answer to aRequest, after aEvents.
void Answer(const std::string& aRequest, const std::string& aAnswer,
            std::vector<std::string> aEvents = {}) {
  const size_t extra = aRequest.find("\"@extra\":");
  if (extra == std::string::npos) return;
  const std::string tag = aRequest.substr(extra + 9, aRequest.rfind('}') - extra - 9);
  aEvents.push_back(aAnswer.substr(0, aAnswer.size() - 1) + ",\"@extra\":" + tag + "}");
  Deliver(aEvents);
}

// The chat list searched for aQuery: what matches at once, then TDLib's answers: the matching
// chats again, and a public chat under "Global search".
bool SearchChats(const char* aPath, const QString& aQuery) {
  qvn::test::TTempDir dir;
  const int64_t shift = static_cast<int64_t>(std::time(nullptr)) - 900 - 1767613742;
  TScriptedAccount account(dir.File(""), shift);
  qvn::test::TScriptedDialogs dialogs;
  dialogs.Answers = {"24680"};
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  ShowLoggedIn(window, shift);
  OpenChat(window, QStringLiteral("Family"));
  auto* box = window.findChild<QLineEdit*>("txtChatSearch");
  box->setFocus();
  box->setText(aQuery);
  Settle(600);
  std::string shown;
  auto* chats = window.findChild<QListWidget*>("listChats");
  for (int row = 0; row < chats->count(); ++row) {
    const qint64 id = chats->item(row)->data(qvn::TqvnChatRow::kChatIdRole).toLongLong();
    if (chats->item(row)->isHidden() || id == 0) continue;
    shown += (shown.empty() ? "" : ",") + std::to_string(id);
  }
  const std::string found = R"({"@type":"chats","total_count":1,"chat_ids":[)" + shown + "]}";
  Answer(LastSentOfType("searchChats"), found);
  Answer(LastSentOfType("searchChatsOnServer"), found);
  const std::string global = LastSentOfType("searchPublicChats");
  Answer(global, R"({"@type":"chats","total_count":1,"chat_ids":[-1001000000090]})",
         {R"({"@type":"updateNewChat","chat":{"@type":"chat","id":-1001000000090,"type":)"
          R"({"@type":"chatTypeSupergroup","supergroup_id":1000000090,"is_channel":true},)"
          R"("title":"Design Weekly","positions":[]}})"});
  Settle(300);
  const bool saved = Save(window.grab(), aPath);
  window.QvnTelegram().SetActive(false);
  return saved;
}

// aChat's conversation searched for aQuery: the messages of its history that hold it, newest
// first, as TDLib's answer.
bool FindMessages(const char* aPath, const QString& aChat, const QString& aQuery) {
  qvn::test::TTempDir dir;
  const int64_t shift = static_cast<int64_t>(std::time(nullptr)) - 900 - 1767613742;
  TScriptedAccount account(dir.File(""), shift);
  account.PageSize = 50;
  qvn::test::TScriptedDialogs dialogs;
  dialogs.Answers = {"24680"};
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  ShowLoggedIn(window, shift);
  OpenChat(window, aChat);
  window.findChild<QPushButton*>("btnMessageSearch")->click();
  window.findChild<QLineEdit*>("txtMessageSearch")->setText(aQuery);
  Settle(600);
  const std::string request = LastSentOfType("searchChatMessages");
  const size_t at = request.find("\"chat_id\":") + 10;
  const int64_t chatId = std::stoll(request.substr(at, request.find(',', at) - at));
  std::vector<std::string> history = account.History(chatId);
  std::string hits;
  int count = 0;
  for (auto text = history.rbegin(); text != history.rend(); ++text) {
    if (!QString::fromStdString(*text).contains(aQuery, Qt::CaseInsensitive)) continue;
    hits += (hits.empty() ? "" : ",") + *text;
    ++count;
  }
  Answer(request, R"({"@type":"foundChatMessages","total_count":)" + std::to_string(count) +
                      R"(,"messages":[)" + hits + R"(],"next_from_message_id":0})");
  Settle(300);
  const bool saved = Save(window.grab(), aPath);
  window.QvnTelegram().SetActive(false);
  return saved;
}

// Answers checkAuthenticationCode as TDLib does a wrong code: an error with the request's tag.
void RejectCode(const char* aRequest, void* /*aContext*/) {
  const std::string request = aRequest;
  const size_t extra = request.find("\"@extra\":");
  if (request.find("\"checkAuthenticationCode\"") == std::string::npos ||
      extra == std::string::npos) {
    return;
  }
  const std::string tag = request.substr(extra + 9, request.rfind('}') - extra - 9);
  fake_td_queue_event(
      (R"({"@type":"error","code":400,"message":"PHONE_CODE_INVALID","@extra":)" + tag + "}")
          .c_str());
}

// The login screen before Start: the sign-in page, the application group open.
bool SignIn(const char* aPath) {
  qvn::test::TTempDir dir;
  qvn::test::TScriptedDialogs dialogs;
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  window.show();
  window.findChild<QLineEdit*>("txtApiId")->setText("94575");
  window.findChild<QLineEdit*>("txtApiHash")->setText("a3406de8d171bb422bb6ddf3bbd800e2");
  window.findChild<QLineEdit*>("txtPhoneNumber")->setText("+44 7700 900123");
  window.findChild<QToolButton*>("btnApplication")->setChecked(true);
  window.findChild<QLineEdit*>("txtPhoneNumber")->setFocus();
  Settle(300);
  return Save(window.grab(), aPath);
}

std::string AuthorizationState(const std::string& aStateObject) {
  return R"({"@type":"updateAuthorizationState","authorization_state":)" + aStateObject + "}";
}

// The code page: the code sent by SMS, "Send the code again" counting down, and TDLib's refusal
// of a wrong code.
bool Code(const char* aPath) {
  qvn::test::TTempDir dir;
  qvn::test::TScriptedDialogs dialogs;
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  window.QvnTelegram().SetEventsPerTick(100);
  window.show();
  StartLogin(window);
  fake_td_set_responder(&RejectCode, nullptr);
  Deliver({TScriptedAccount::AuthorizationState("authorizationStateWaitTdlibParameters"),
           TScriptedAccount::AuthorizationState("authorizationStateWaitPhoneNumber"),
           AuthorizationState(
               R"({"@type":"authorizationStateWaitCode","code_info":{"@type":"authenticationCodeInfo","phone_number":"15550100","type":{"@type":"authenticationCodeTypeSms","length":5},"next_type":{"@type":"authenticationCodeTypeCall","length":5},"timeout":42}})")});
  window.findChild<QLineEdit*>("txtCode")->setText("11111");
  window.findChild<QPushButton*>("btnCheckCode")->click();
  Deliver({});
  const bool saved = Save(window.grab(), aPath);
  fake_td_set_responder(nullptr, nullptr);
  window.QvnTelegram().SetActive(false);
  return saved;
}

// The QR page: TDLib's login link as a code to scan.
bool QrCode(const char* aPath) {
  qvn::test::TTempDir dir;
  qvn::test::TScriptedDialogs dialogs;
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  window.QvnTelegram().SetEventsPerTick(100);
  window.show();
  window.findChild<QLineEdit*>("txtApiId")->setText("94575");
  window.findChild<QLineEdit*>("txtApiHash")->setText("a3406de8d171bb422bb6ddf3bbd800e2");
  window.findChild<QPushButton*>("btnQrLogin")->click();
  Deliver({TScriptedAccount::AuthorizationState("authorizationStateWaitTdlibParameters"),
           TScriptedAccount::AuthorizationState("authorizationStateWaitPhoneNumber"),
           AuthorizationState(
               R"({"@type":"authorizationStateWaitOtherDeviceConfirmation","link":"tg://login?token=AQKbX2llBgAAAKzZr5mhZG-0lHK5ZS1jtBMN4iMhVoS4n9kNvNv6Q1Fb"})")});
  const bool saved = Save(window.grab(), aPath);
  window.QvnTelegram().SetActive(false);
  return saved;
}

// The scripted dialogs, with the real chat picker.
class TShowcaseDialogs : public qvn::test::TScriptedDialogs {
 public:
  std::optional<int64_t> PickChat(const std::string& aCaption,
                                  const std::vector<qvn::TqvnChatChoice>& aChats) override {
    return qvn::TqvnQtDialogs().PickChat(aCaption, aChats);
  }
};

// The screen around aWindow and the popup or dialog in front of it.
QPixmap ScreenAround(const QWidget& aWindow, const QWidget* aFront) {
  QRect area = aWindow.frameGeometry();
  if (aFront != nullptr) area = area.united(aFront->frameGeometry());
  area.adjust(-8, -8, 8, 8);
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                      area.height());
}

void ClickChat(QListWidget* aChats, const QString& aTitleStart) {
  for (int row = 0; row < aChats->count(); ++row) {
    if (!aChats->item(row)->text().startsWith(aTitleStart)) continue;
    aChats->setCurrentRow(row);
    emit aChats->itemClicked(aChats->item(row));
    return;
  }
}

QModelIndex RowContaining(qvn::TqvnConversationView* aView, const QString& aText) {
  for (int row = 0; row < aView->model()->rowCount(); ++row) {
    const QModelIndex index = aView->model()->index(row, 0);
    if (index.data().toString().contains(aText)) return index;
  }
  return {};
}

bool Composer(const std::string& aFolder) {
  qvn::test::TTempDir dir;
  const int64_t shift = static_cast<int64_t>(std::time(nullptr)) - 900 - 1767613742;
  TScriptedAccount account(dir.File(""), shift);
  account.PageSize = 50;
  TShowcaseDialogs dialogs;
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  window.QvnTelegram().SetEventsPerTick(100);
  window.resize(980, 700);
  window.move(40, 40);
  window.show();
  LogIn(window, shift);
  auto* chats = window.findChild<QListWidget*>("listChats");
  auto* box = window.findChild<QPlainTextEdit*>("txtMessage");
  auto* conversation = window.findChild<qvn::TqvnConversationView*>("listConversation");
  const auto path = [&aFolder](const char* aName) { return aFolder + "/" + aName; };
  bool saved = true;

  // A draft left in Alice's chat.
  ClickChat(chats, "Alice");
  Deliver({});
  box->setPlainText("See you at the hut, I will bring **the rope**");
  ClickChat(chats, "Family");
  Deliver({});
  saved = Save(window.grab(), path("drafts.png").c_str()) && saved;

  // The context menu of the account's own message.
  conversation->scrollToBottom();
  Settle(200);
  if (const QModelIndex row = RowContaining(conversation, "Bread and cheese"); row.isValid()) {
    conversation->scrollTo(row);
    Settle(100);
    emit conversation->customContextMenuRequested(conversation->visualRect(row).center());
    Deliver({});
  }
  auto* menu = window.findChild<QMenu*>("mnuMessage");
  saved = menu != nullptr && Save(ScreenAround(window, menu), path("message-menu.png").c_str()) && saved;
  if (menu != nullptr) menu->close();

  // A reply being composed.
  if (const QModelIndex row = RowContaining(conversation, "Who is bringing what"); row.isValid()) {
    conversation->setCurrentIndex(row);
    conversation->findChild<QAction*>("actReply")->trigger();
  }
  box->setPlainText("I can bring the __rope__ and a **map**");
  Settle(300);
  saved = Save(window.grab(), path("reply.png").c_str()) && saved;
  window.findChild<QPushButton*>("btnCancelContext")->click();
  box->clear();

  // The chat picker of "All chats", searching for "fam".
  ClickChat(chats, "All chats");
  Deliver({});
  box->setPlainText("Train at 7:40 tomorrow");
  QTimer grab;
  grab.setSingleShot(true);
  QObject::connect(&grab, &QTimer::timeout, [&] {
    QWidget* picker = QApplication::activeModalWidget();
    if (picker == nullptr) {
      saved = false;
      return;
    }
    if (auto* search = picker->findChild<QLineEdit*>("txtChatSearch")) search->setText("fam");
    Settle(300);
    saved = Save(ScreenAround(window, picker), path("chat-picker.png").c_str()) && saved;
    QMetaObject::invokeMethod(picker, "reject");
  });
  grab.start(800);
  window.findChild<QPushButton*>("btnSendMessage")->click();
  window.QvnTelegram().SetActive(false);
  return saved;
}

bool Proxies(const char* aPath) {
  qvn::test::TTempDir dir;
  qvn::test::TScriptedProxies proxies;
  proxies.PingSeconds = 0.087;
  qvn::test::TScriptedDialogs dialogs;
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  window.QvnTelegram().SetEventsPerTick(100);
  window.show();
  StartLogin(window);
  Deliver({});
  for (const char* link :
       {"tg://socks?server=10.0.0.1&port=1080&user=alice&pass=S0cks-pa55",
        "https://t.me/proxy?server=proxy.example&port=443&secret=dd0123456789abcdef0123456789abcdef"}) {
    window.OpenProxyLink(link);
    window.findChild<QPushButton*>("btnProxySave")->click();
    Deliver({});
  }
  window.findChild<QTableWidget*>("tblProxies")->selectRow(0);
  window.findChild<QPushButton*>("btnProxyPing")->click();
  Deliver({});
  window.OpenProxyLink("tg://socks?server=192.168.1.20&port=1081&user=bob&pass=secret");
  Settle(300);
  const bool saved = Save(window.findChild<qvn::TqvnProxyManager*>("ProxyManager1")->grab(), aPath);
  window.QvnTelegram().SetActive(false);
  return saved;
}

// A message arriving while another program is in front: the desktop's notification, from the
// notification service of the session bus (one must run, e.g. dunst), grabbed with the screen.
bool Notification(const char* aPath) {
  qvn::test::TTempDir dir;
  const int64_t shift = static_cast<int64_t>(std::time(nullptr)) - 900 - 1767613742;
  TScriptedAccount account(dir.File(""), shift);
  qvn::test::TScriptedDialogs dialogs;
  qvn::TFRMQVNTelegram window(dialogs, dir.File("velune-telegram.ini"));
  window.QvnTelegram().SetEventsPerTick(100);
  qvn::TqvnDesktopNotifications notifications(QDBusConnection::sessionBus(), &window.TrayIcon());
  window.SetNotificationSink(&notifications);
  window.resize(900, 640);
  window.move(20, 120);
  window.show();
  LogIn(window, shift);
  ClickChat(window.findChild<QListWidget*>("listChats"), "Alice");
  Deliver({});
  QWidget other;  // the program in front
  other.setGeometry(0, 0, 1, 1);
  other.show();
  other.activateWindow();
  Settle(500);
  const std::string message =
      R"({"@type":"message","id":3145728001,"chat_id":-4000000001,)"
      R"("sender_id":{"@type":"messageSenderUser","user_id":6100000001},"is_outgoing":false,)"
      R"("date":)" + std::to_string(std::time(nullptr)) +
      R"(,"content":{"@type":"messageText","text":{"@type":"formattedText",)"
      R"("text":"The train leaves at 7:40 — who wants a window seat?","entities":[]}}})";
  Deliver({R"({"@type":"updateNewMessage","message":)" + message + "}",
           R"({"@type":"updateChatLastMessage","chat_id":-4000000001,"last_message":)" + message +
               R"(,"positions":[{"@type":"chatPosition","list":{"@type":"chatListMain"},)"
               R"("order":"7591900000000000000","is_pinned":false}]})",
           R"({"@type":"updateChatReadInbox","chat_id":-4000000001,)"
           R"("last_read_inbox_message_id":1,"unread_count":4})"});
  Settle(2500);
  const bool saved = Save(QGuiApplication::primaryScreen()->grabWindow(0), aPath);
  window.SetNotificationSink(nullptr);
  window.QvnTelegram().SetActive(false);
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool composer = argc == 3 && std::string(argv[1]) == "--composer";
  if (argc < 2 || argc > 5) {
    std::fprintf(stderr,
                 "usage: %s CONVERSATION.png [CODE.png]\n       %s --composer FOLDER\n"
                 "       %s --proxies FILE.png\n       %s --chat TITLE FILE.png\n"
                 "       %s --login FILE.png | --code FILE.png | --qr FILE.png\n"
                 "       %s --notification FILE.png\n       %s --search QUERY FILE.png\n"
                 "       %s --find TITLE QUERY FILE.png\n",
                 argv[0], argv[0], argv[0], argv[0], argv[0], argv[0], argv[0], argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velune Telegram Client"));
  if (composer) return Composer(argv[2]) ? 0 : 1;
  const std::string mode = argv[1];
  if (argc == 3 && mode == "--proxies") return Proxies(argv[2]) ? 0 : 1;
  if (argc == 3 && mode == "--login") return SignIn(argv[2]) ? 0 : 1;
  if (argc == 3 && mode == "--code") return Code(argv[2]) ? 0 : 1;
  if (argc == 3 && mode == "--qr") return QrCode(argv[2]) ? 0 : 1;
  if (argc == 3 && mode == "--notification") return Notification(argv[2]) ? 0 : 1;
  if (argc == 4 && mode == "--chat") {
    return Conversation(argv[3], QString::fromUtf8(argv[2])) ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "--search") {
    return SearchChats(argv[3], QString::fromUtf8(argv[2])) ? 0 : 1;
  }
  if (argc == 5 && std::string(argv[1]) == "--find") {
    return FindMessages(argv[4], QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3])) ? 0 : 1;
  }
  bool saved = Conversation(argv[1], QStringLiteral("Family"));
  fake_td_reset();
  if (argc == 3) saved = Code(argv[2]) && saved;
  return saved ? 0 : 1;
}
