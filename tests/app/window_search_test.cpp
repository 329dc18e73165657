// Searching in the window on the scripted account: the chat list's search box filters the chats
// loaded as the user types, asks TDLib for more after a pause and shows what it finds under
// them; the search bar over the conversation asks for the chat's messages with the words typed
// and moves between them, jumping to each (older pages loaded where it is not there yet).
// The scripted account does not answer searches: each test answers the requests it checks.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "WindowFixture.h"
#include "client/qvnTelegram_ChatRequests.h"
#include "client/qvnTelegram_MessageRequests.h"

namespace qvn::test {
namespace {

constexpr int64_t kDesign = -1001000000010;
constexpr int64_t kAlice = TScriptedAccount::kAlice;
constexpr int64_t kFamily = TScriptedAccount::kFamily;
constexpr int64_t kReleaseNotes = -1001000000003;
// Chats the account does not know until a search brings them.
constexpr int64_t kQuotes = -1001000000050;
constexpr int64_t kPublic = -1001000000051;

int64_t MessageId(int aNumber) {
  return int64_t{aNumber} << 20;
}

std::string Id(int64_t aId) {
  return std::to_string(aId);
}

std::string NewGroup(int64_t aId, const std::string& aTitle) {
  return R"({"@type":"updateNewChat","chat":{"@type":"chat","id":)" + Id(aId) +
         R"(,"type":{"@type":"chatTypeSupergroup","supergroup_id":1,"is_channel":false},)"
         R"("title":")" +
         aTitle + R"(","positions":[]}})";
}

std::string ChatsAnswer(const std::vector<int64_t>& aIds) {
  std::string ids;
  for (int64_t id : aIds) ids += (ids.empty() ? "" : ",") + Id(id);
  return R"({"@type":"chats","total_count":)" + std::to_string(aIds.size()) + R"(,"chat_ids":[)" +
         ids + "]}";
}

// foundChatMessages with the messages aNumbers of Design Team, newest first.
std::string Found(const std::vector<int>& aNumbers, int aTotal, int aNext) {
  std::string messages;
  for (int number : aNumbers) {
    messages += std::string(messages.empty() ? "" : ",") + R"({"@type":"message","id":)" +
                Id(MessageId(number)) + R"(,"chat_id":)" + Id(kDesign) + "}";
  }
  return R"({"@type":"foundChatMessages","total_count":)" + std::to_string(aTotal) +
         R"(,"messages":[)" + messages + R"(],"next_from_message_id":)" +
         Id(aNext == 0 ? 0 : MessageId(aNext)) + "}";
}

// Claims Ctrl+K for the text box it watches, as text boxes do on desktops whose keys delete to
// the end of the line with it (Qt's X11 scheme; the offscreen platform's scheme has no such key).
class TClaimCtrlK : public QObject {
 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(aEvent)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_K)) {
      aEvent->accept();
      return true;
    }
    return QObject::eventFilter(aWatched, aEvent);
  }
};

class SearchTest : public LoggedInWindowTest {
 protected:
  void SetUp() override {
    LoggedInWindowTest::SetUp();
    FWindow->activateWindow();
    QCoreApplication::processEvents();
  }

  QLineEdit* SearchBox() { return Edit("txtChatSearch"); }
  QLineEdit* MessageBox() { return Edit("txtMessageSearch"); }
  QString MessageLabel() { return Control<QLabel>("lblMessageSearch")->text(); }

  // The rows the list shows, top to bottom.
  std::vector<std::string> ShownRows() {
    std::vector<std::string> rows;
    for (int i = 0; i < Chats()->count(); ++i) {
      if (!Chats()->item(i)->isHidden()) rows.push_back(Chats()->item(i)->text().toStdString());
    }
    return rows;
  }
  void ClickShown(const std::string& aTitle) {
    for (int i = 0; i < Chats()->count(); ++i) {
      if (Chats()->item(i)->isHidden() || Chats()->item(i)->text().toStdString() != aTitle)
        continue;
      Click(i);
      return;
    }
    ADD_FAILURE() << "no row shown for " << aTitle;
  }

  // Waits for the aCount-th request of aType (after the search's pause) and returns it.
  std::string WaitForSent(const std::string& aType, size_t aCount = 1) {
    EXPECT_TRUE(WaitFor([&] { return SentOfType(aType).size() >= aCount; })) << aType;
    const std::vector<std::string> sent = SentOfType(aType);
    return sent.size() >= aCount ? sent[aCount - 1] : std::string();
  }
  // Delivers aEvents, then aAnswer as TDLib's answer to aRequest (its "@extra" added).
  void Answer(const std::string& aRequest, const std::string& aAnswer,
              std::vector<std::string> aEvents = {}) {
    const size_t extra = aRequest.find("\"@extra\":");
    ASSERT_NE(extra, std::string::npos) << aRequest;
    const std::string tag = aRequest.substr(extra + 9, aRequest.rfind('}') - extra - 9);
    aEvents.push_back(aAnswer.substr(0, aAnswer.size() - 1) + ",\"@extra\":" + tag + "}");
    Deliver(aEvents);
  }

  int64_t CurrentMessage() {
    return Conversation()->currentIndex().data(TqvnConversationModel::kMessageIdRole).toLongLong();
  }
  bool Holds(int64_t aMessageId) {
    return FWindow->Model().FindMessage(kDesign, aMessageId) != nullptr;
  }
};

// The rows follow each key at once, before TDLib is asked: chats whose title holds the text in
// any case, private chats by their user's username; "All chats" is not a chat.
TEST_F(SearchTest, TypingFiltersTheLoadedChatsAtOnce) {
  const struct {
    const char* Typed;
    std::vector<std::string> Rows;
  } cases[] = {
      {"design", {"Design Team"}},
      {"DESIGN", {"Design Team"}},
      {"club", {"Climbing club", "Book Club"}},
      {"@chenw", {}},  // Chen Wei has no chat with the account
      {"alice_m", {"Alice Moreau"}},
      {"zebra", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    QTest::keyClicks(SearchBox(), QString::fromUtf8(c.Typed));
    EXPECT_EQ(ShownRows(), c.Rows);
    EXPECT_TRUE(SentOfType("searchChats").empty());
    SearchBox()->clear();
  }
}

// After the pause the text goes to TDLib's searches (the public one for a username only, without
// its "@"), once for the last text typed; what they find joins the list under the matching
// chats, each chat once, the public chats under their heading; choosing a found chat opens it.
TEST_F(SearchTest, TDLibIsAskedAfterThePauseAndWhatItFindsJoinsTheList) {
  SearchBox()->setText("f");
  SearchBox()->setText("fa");
  SearchBox()->setText("fam");
  const std::string known = WaitForSent("searchChats");
  const std::string server = WaitForSent("searchChatsOnServer");
  EXPECT_EQ(Untagged(known), BuildSearchChats("fam", 50));
  EXPECT_EQ(Untagged(server), BuildSearchChatsOnServer("fam", 50));
  EXPECT_TRUE(SentOfType("searchPublicChats").empty());
  EXPECT_EQ(ShownRows(), std::vector<std::string>{"Family 🏔 trip"});

  Answer(known, ChatsAnswer({kFamily, kAlice}));
  Answer(server, ChatsAnswer({kAlice, kQuotes}), {NewGroup(kQuotes, "Quotes Daily")});
  EXPECT_EQ(ShownRows(),
            (std::vector<std::string>{"Family 🏔 trip", "Alice Moreau", "Quotes Daily"}));
  EXPECT_EQ(SentOfType("searchChats").size(), 1u) << "one search for the last text";

  SearchBox()->setText("@velune");
  const std::string global = WaitForSent("searchPublicChats");
  EXPECT_EQ(Untagged(global), BuildSearchPublicChats("velune"));
  EXPECT_EQ(Untagged(WaitForSent("searchChats", 2)), BuildSearchChats("@velune", 50));
  Answer(global, ChatsAnswer({kPublic, kReleaseNotes}), {NewGroup(kPublic, "Velune Public")});
  EXPECT_EQ(ShownRows(),
            (std::vector<std::string>{"Global search", "Velune Public", "Velune release notes"}));
  ClickShown("Velune Public");
  EXPECT_EQ(FWindow->ChatId(), Id(kPublic));
  EXPECT_EQ(Untagged(SentOfType("openChat").back()), BuildOpenChat(kPublic));
  ClickShown("Global search");  // a heading opens nothing
  EXPECT_EQ(FWindow->ChatId(), Id(kPublic));
}

// An answer to an earlier text is dropped; when every search has answered and nothing was
// found, the list says so.
TEST_F(SearchTest, AnswersToAnEarlierTextAreIgnored) {
  SearchBox()->setText("fam");
  const std::string earlier = WaitForSent("searchChats");
  SearchBox()->setText("famz");
  const std::string later = WaitForSent("searchChats", 2);
  EXPECT_EQ(Untagged(later), BuildSearchChats("famz", 50));
  Answer(earlier, ChatsAnswer({kFamily, kAlice}));
  EXPECT_EQ(ShownRows(), std::vector<std::string>{});
  Answer(later, ChatsAnswer({}));
  EXPECT_EQ(ShownRows(), std::vector<std::string>{}) << "the server has not answered";
  Answer(WaitForSent("searchChatsOnServer", 2), ChatsAnswer({}));
  EXPECT_EQ(ShownRows(), std::vector<std::string>{"No chats found"});
}

// While the box holds text, the list's updates keep to it: a new chat shows only when it
// matches, a renamed one leaves or joins. Clearing the box brings back every chat in TDLib's
// order, the chat opened meanwhile selected.
TEST_F(SearchTest, UpdatesKeepTheFilterAndClearingRestoresTheList) {
  const std::vector<std::string> all = ChatRows();
  ClickChat("Marta Silva");
  SearchBox()->setText("team");
  ASSERT_EQ(ShownRows(), std::vector<std::string>{"Design Team"});
  Deliver({NewChat("6100000099", "Teamwork Tips"), NewChat("6100000098", "Unrelated"),
           R"({"@type":"updateChatTitle","chat_id":-4000000012,"title":"Book Team"})",
           R"({"@type":"updateChatTitle","chat_id":-1001000000010,"title":"Design Crew"})"});
  EXPECT_EQ(ShownRows(), (std::vector<std::string>{"Book Team", "Teamwork Tips"}));
  ClickShown("Book Team");

  SearchBox()->clear();
  std::vector<std::string> expected = all;
  std::replace(expected.begin(), expected.end(), std::string("Book Club"),
               std::string("Book Team"));
  std::replace(expected.begin(), expected.end(), std::string("Design Team"),
               std::string("Design Crew"));
  expected.push_back("Teamwork Tips");
  expected.push_back("Unrelated");
  EXPECT_EQ(ShownRows(), expected);
  EXPECT_EQ(ChatRows(), expected) << "nothing hidden is left";
  EXPECT_EQ(Chats()->currentItem()->text(), "Book Team");
  EXPECT_EQ(FWindow->ChatId(), "-4000000012");
}

// Ctrl+K reaches the search box from anywhere, the message box too (which would take it for
// itself); Ctrl+F from the chat list; Escape empties the box; Enter opens the first chat shown.
TEST_F(SearchTest, KeysReachTheSearchBox) {
  TClaimCtrlK claim;
  Composer()->installEventFilter(&claim);
  Composer()->setPlainText("half a sentence");
  Composer()->setFocus();
  QTest::keyClick(Composer(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), SearchBox());
  EXPECT_EQ(Composer()->toPlainText(), "half a sentence");
  QTest::keyClicks(SearchBox(), "crew");
  QTest::keyClick(SearchBox(), Qt::Key_Escape);
  EXPECT_EQ(SearchBox()->text(), "");
  EXPECT_EQ(ShownRows(), ChatRows());

  Chats()->setFocus();
  QTest::keyClick(Chats(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), SearchBox());
  QTest::keyClicks(SearchBox(), "climb");
  QTest::keyClick(SearchBox(), Qt::Key_Return);
  EXPECT_EQ(FWindow->ChatId(), "-1001000000002");
}

class MessageSearchTest : public SearchTest {
 protected:
  // Design Team opened in a view of a few rows: its oldest messages wait for scrolling.
  void SetUp() override {
    SearchTest::SetUp();
    FWindow->resize(654, 380);
    QCoreApplication::processEvents();
    FAccount->PageSize = 5;
    ClickChat("Design Team");
    Deliver({});
  }
};

// Ctrl+F with the chat shown opens the bar; the text typed is searched in the chat, and each
// hit, newest first, becomes the conversation's current row: Enter and the up arrow go to older
// ones (a hit not loaded yet loads the older history; where the hits held end, the next page is
// asked for), Shift+Enter and the down arrow to newer ones. Escape closes the bar.
TEST_F(MessageSearchTest, HitsAreFoundAndShownInTurn) {
  auto* bar = Control<QWidget>("pnlMessageSearch");
  EXPECT_FALSE(bar->isVisible());
  Conversation()->setFocus();
  QTest::keyClick(Conversation(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), MessageBox());
  QTest::keyClicks(MessageBox(), "the");
  const std::string first = WaitForSent("searchChatMessages");
  EXPECT_EQ(Untagged(first), BuildSearchChatMessages(kDesign, "the", 0, 0, 50));
  EXPECT_EQ(MessageLabel(), "Searching…");
  Answer(first, Found({12, 2}, 3, 2));
  EXPECT_EQ(CurrentMessage(), MessageId(12));
  EXPECT_EQ(MessageLabel(), "1 of 3");

  ASSERT_FALSE(Holds(MessageId(2)));
  const size_t pages = SentOfType("getChatHistory").size();
  QTest::keyClick(MessageBox(), Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return CurrentMessage() == MessageId(2); }));
  EXPECT_GT(SentOfType("getChatHistory").size(), pages);
  EXPECT_EQ(MessageLabel(), "2 of 3");

  QTest::keyClick(MessageBox(), Qt::Key_Up);
  const std::string second = WaitForSent("searchChatMessages", 2);
  EXPECT_EQ(Untagged(second), BuildSearchChatMessages(kDesign, "the", MessageId(2), 0, 50));
  Answer(second, Found({1}, 3, 0));
  ASSERT_TRUE(WaitFor([&] { return CurrentMessage() == MessageId(1); }));
  EXPECT_EQ(MessageLabel(), "3 of 3");
  Button("btnMessageSearchOlder")->click();  // no older one
  EXPECT_EQ(CurrentMessage(), MessageId(1));

  QTest::keyClick(MessageBox(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(CurrentMessage(), MessageId(2));
  QTest::keyClick(MessageBox(), Qt::Key_Down);
  EXPECT_EQ(CurrentMessage(), MessageId(12));
  Button("btnMessageSearchNewer")->click();  // no newer one
  EXPECT_EQ(CurrentMessage(), MessageId(12));
  EXPECT_EQ(MessageLabel(), "1 of 3");
  Button("btnMessageSearchOlder")->click();
  EXPECT_EQ(CurrentMessage(), MessageId(2));
  EXPECT_EQ(SentOfType("searchChatMessages").size(), 2u);

  QTest::keyClick(MessageBox(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(MessageLabel(), "");
}

// The header's search button opens the bar; a text nothing matches says so, an answer for an
// earlier text changes nothing, and another chat closes the bar.
TEST_F(MessageSearchTest, NothingFoundIsSaidAndEarlierAnswersAreIgnored) {
  auto* button = Button("btnMessageSearch");
  ASSERT_TRUE(button->isVisible());
  button->click();
  ASSERT_TRUE(Control<QWidget>("pnlMessageSearch")->isVisible());
  MessageBox()->setText("zeb");
  const std::string earlier = WaitForSent("searchChatMessages");
  MessageBox()->setText("zebra");
  QTest::keyClick(MessageBox(), Qt::Key_Return);  // searched at once, without the pause
  const std::string later = WaitForSent("searchChatMessages", 2);
  EXPECT_EQ(Untagged(later), BuildSearchChatMessages(kDesign, "zebra", 0, 0, 50));
  const int64_t before = CurrentMessage();
  Answer(earlier, Found({12}, 1, 0));
  EXPECT_EQ(CurrentMessage(), before);
  EXPECT_EQ(MessageLabel(), "Searching…");
  Answer(later, Found({}, 0, 0));
  EXPECT_EQ(MessageLabel(), "No messages found");
  EXPECT_EQ(SentOfType("searchChatMessages").size(), 2u);

  ClickChat("All chats");
  EXPECT_FALSE(Control<QWidget>("pnlMessageSearch")->isVisible());
  EXPECT_FALSE(button->isVisible());
}

}  // namespace
}  // namespace qvn::test
