// The searches without the window: which chats of the scripted account (tests/data/
// account-1.8.67.jsonl) a query finds and in what order the rows come, which of TDLib's
// searches a query asks for, and the message search's hits over TDLib's pages in both of its
// layouts, with answers to an earlier search dropped.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/qvnChatFilter.h"
#include "app/qvnChatModel.h"
#include "app/qvnMessageSearch.h"
#include "json/qvnJSON.h"
#include "tests/support/DataLines.h"

namespace qvn::test {
namespace {

constexpr int64_t kDesign = -1001000000010;
constexpr int64_t kAlice = 6100000001;
constexpr int64_t kWeatherBot = 6100000004;
constexpr int64_t kMarta = 6100000011;
constexpr int64_t kEquipe = -1001000000099;   // added by the fixture, outside the main list
constexpr int64_t kUnknown = -1001000000777;  // a chat the model never heard of

using TSource = TqvnChatFilter::TSource;

class ChatFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& line :
         NonEmptyLines(std::string(QVN_TEST_DATA_DIR) + "/account-1.8.67.jsonl")) {
      FModel.Apply(line);
    }
    FModel.Apply(R"({"@type":"updateNewChat","chat":{"@type":"chat","id":-1001000000099,)"
                 R"("type":{"@type":"chatTypeSupergroup","supergroup_id":1000000099,)"
                 R"("is_channel":false},"title":"\u00c9quipe \u00c9t\u00e9"}})");
  }

  std::vector<std::string> Titles(const std::vector<int64_t>& aIds) const {
    std::vector<std::string> titles;
    for (int64_t id : aIds) titles.push_back(FModel.Chat(id)->Title);
    return titles;
  }

  TqvnChatModel FModel;
  TqvnChatFilter FFilter;
};

// Titles match as substrings whatever their case (accented letters too), a private chat's
// user's username matches with or without "@", and the blanks around the query do not count.
TEST_F(ChatFilterTest, QueriesMatchTitlesAndUsernamesIgnoringCase) {
  const struct {
    const char* Query;
    std::vector<std::string> Titles;
  } cases[] = {
      {"design", {"Design Team"}},
      {"DESIGN", {"Design Team"}},
      {"  sign te ", {"Design Team"}},
      {"\u00e9QUIPE \u00e9t\u00c9", {"\u00c9quipe \u00c9t\u00e9"}},
      {"\U0001F3D4", {"Family \U0001F3D4 trip"}},
      {"alice_m", {"Alice Moreau"}},
      {"@marta", {"Marta Silva"}},
      {"@forecast_b", {"Weather Bot"}},
      {"@design", {}},  // a group has no username here: "@" asks for one
      {"zebra", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Query);
    FFilter.SetQuery(QString::fromUtf8(c.Query));
    ASSERT_TRUE(FFilter.Active());
    EXPECT_EQ(Titles(FFilter.Rows(FModel).Matches), c.Titles);
  }
  FFilter.SetQuery(QStringLiteral("   "));
  EXPECT_FALSE(FFilter.Active());
  EXPECT_TRUE(FFilter.Sources().empty());
}

// The public chats are searched for a username only: "@" and a name, or five or more of a
// name's characters.
TEST_F(ChatFilterTest, PublicChatsAreSearchedForUsernamesOnly) {
  const struct {
    const char* Query;
    bool Global;
    const char* PublicQuery;
  } cases[] = {
      {"fam", false, ""},       {"@fam", true, "fam"},     {"design", true, "design"},
      {"a_b_9", true, "a_b_9"}, {"a_b9", false, ""},       {"design team", false, ""},
      {"@", false, ""},         {"h\u00e9llo", false, ""}, {"@velune_news", true, "velune_news"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Query);
    FFilter.SetQuery(QString::fromUtf8(c.Query));
    std::vector<TSource> expected = {TSource::known, TSource::server};
    if (c.Global) expected.push_back(TSource::global);
    EXPECT_EQ(FFilter.Sources(), expected);
    if (c.Global) {
      EXPECT_EQ(FFilter.PublicQuery(), c.PublicQuery);
    }
  }
}

// What TDLib finds follows the chats that match, each chat once: those it knows, then the
// server's, then the public ones; chats the model does not hold are left out.
TEST_F(ChatFilterTest, FoundChatsFollowTheMatchesEachOnce) {
  FFilter.SetQuery(QStringLiteral("design"));
  const uint64_t generation = FFilter.Generation();
  for (TSource source : FFilter.Sources()) FFilter.Asked(source);
  EXPECT_TRUE(FFilter.Searching());
  EXPECT_TRUE(FFilter.Found(generation, TSource::known, {kDesign, kMarta}));
  EXPECT_TRUE(FFilter.Found(generation, TSource::server, {kAlice, kMarta, kUnknown}));
  EXPECT_TRUE(FFilter.Searching());
  EXPECT_TRUE(FFilter.Found(generation, TSource::global, {kEquipe, kAlice, kDesign}));
  EXPECT_FALSE(FFilter.Searching());
  const TqvnChatFilter::TRows rows = FFilter.Rows(FModel);
  EXPECT_EQ(rows.Matches, std::vector<int64_t>{kDesign});
  EXPECT_EQ(rows.Found, (std::vector<int64_t>{kMarta, kAlice}));
  EXPECT_EQ(rows.Global, std::vector<int64_t>{kEquipe});

  // A public chat outside the main list stays under the heading though its title matches; one
  // of the account's chats among the public ones stays where it matches.
  FFilter.SetQuery(QStringLiteral("\u00e9"));
  EXPECT_TRUE(FFilter.Found(FFilter.Generation(), TSource::global, {kEquipe, kAlice, kEquipe}));
  EXPECT_EQ(FFilter.Rows(FModel).Global, (std::vector<int64_t>{kEquipe, kAlice}));
  EXPECT_TRUE(FFilter.Rows(FModel).Matches.empty());
  FFilter.SetQuery(QStringLiteral("quipe"));
  EXPECT_EQ(FFilter.Rows(FModel).Matches, std::vector<int64_t>{kEquipe});
  EXPECT_TRUE(FFilter.Found(FFilter.Generation(), TSource::global, {kDesign, kEquipe}));
  EXPECT_TRUE(FFilter.Rows(FModel).Matches.empty());
  EXPECT_EQ(FFilter.Rows(FModel).Global, (std::vector<int64_t>{kDesign, kEquipe}));
}

// An answer to an earlier query is dropped; a new query forgets what the last one found.
TEST_F(ChatFilterTest, AnswersToAnEarlierQueryAreDropped) {
  FFilter.SetQuery(QStringLiteral("desi"));
  const uint64_t earlier = FFilter.Generation();
  FFilter.Found(earlier, TSource::known, {kWeatherBot});
  FFilter.SetQuery(QStringLiteral("desig"));
  EXPECT_NE(FFilter.Generation(), earlier);
  FFilter.Asked(TSource::known);
  EXPECT_FALSE(FFilter.Found(earlier, TSource::known, {kAlice}));
  EXPECT_TRUE(FFilter.Searching());
  EXPECT_TRUE(FFilter.Rows(FModel).Found.empty());
  // The same query again (a blank added) is no new query.
  const uint64_t current = FFilter.Generation();
  FFilter.SetQuery(QStringLiteral("desig "));
  EXPECT_EQ(FFilter.Generation(), current);
  EXPECT_TRUE(FFilter.Found(current, TSource::known, {kMarta}));
  EXPECT_EQ(FFilter.Rows(FModel).Found, std::vector<int64_t>{kMarta});
}

TEST(ChatFilter, ReadsTheChatIdsOfAnAnswer) {
  TqvnJSON answer;
  answer.Read(R"({"@type":"chats","total_count":3,"chat_ids":[-1001000000010,6100000001,5],)"
              R"("@extra":"x"})");
  EXPECT_EQ(TqvnChatFilter::ChatIdsOf(answer),
            (std::vector<int64_t>{-1001000000010, 6100000001, 5}));
  answer.Read(R"({"@type":"chats","total_count":0,"chat_ids":[]})");
  EXPECT_TRUE(TqvnChatFilter::ChatIdsOf(answer).empty());
}

// ---- The message search ----

int64_t Id(int aNumber) {
  return int64_t{aNumber} << 20;
}

// A page of hits with the ids aNumbers (newest first), in TDLib's current layout (with the
// next page's start) or the older one.
std::string Page(const std::vector<int>& aNumbers, int aTotal, bool aCurrentLayout, int aNext = 0) {
  std::string messages;
  for (int number : aNumbers) {
    messages += std::string(messages.empty() ? "" : ",") + R"({"@type":"message","id":)" +
                std::to_string(Id(number)) +
                R"(,"chat_id":-5,"date":1,"content":)"
                R"({"@type":"messageText","text":{"@type":"formattedText","text":"rope",)"
                R"("entities":[]}}})";
  }
  return aCurrentLayout
             ? R"({"@type":"foundChatMessages","total_count":)" + std::to_string(aTotal) +
                   R"(,"messages":[)" + messages + R"(],"next_from_message_id":)" +
                   std::to_string(aNext == 0 ? 0 : Id(aNext)) + "}"
             : R"({"@type":"messages","total_count":)" + std::to_string(aTotal) +
                   R"(,"messages":[)" + messages + "]}";
}

std::optional<int64_t> AddPage(TqvnMessageSearch& aSearch, uint64_t aGeneration,
                               const std::string& aPage) {
  TqvnJSON page;
  page.Read(aPage);
  return aSearch.AddPage(aGeneration, page);
}

// Two pages of hits, newest first, in either layout: the first page shows the newest hit, Older
// walks down and asks for the next page past the last hit held, whose first hit it then shows;
// Newer walks back; the label counts along.
TEST(MessageSearch, PagesOfHitsInBothLayouts) {
  for (const bool current : {true, false}) {
    SCOPED_TRACE(current ? "foundChatMessages" : "messages");
    TqvnMessageSearch search;
    EXPECT_EQ(search.Label(), "");
    const uint64_t generation = search.Start(-5, "rope");
    EXPECT_EQ(search.NextFrom(), 0);
    search.Asking();
    EXPECT_EQ(search.Label(), "Searching…");
    EXPECT_EQ(AddPage(search, generation, Page({9, 7, 4}, 5, current, 4)), Id(9));
    EXPECT_EQ(search.Label(), "1 of 5");
    EXPECT_EQ(search.Older().MessageId, Id(7));
    EXPECT_EQ(search.Older().MessageId, Id(4));
    EXPECT_EQ(search.Label(), "3 of 5");
    const TqvnMessageSearch::TStep wait = search.Older();
    EXPECT_EQ(wait.MessageId, 0);
    ASSERT_TRUE(wait.WantsPage);
    EXPECT_EQ(search.NextFrom(), Id(4));
    search.Asking();
    EXPECT_FALSE(search.Older().WantsPage) << "asked once";
    // The older layout may repeat the message the page started from.
    const std::vector<int> second = current ? std::vector<int>{3, 1} : std::vector<int>{4, 3, 1};
    EXPECT_EQ(AddPage(search, generation, Page(second, 5, current)), Id(3));
    EXPECT_EQ(search.Label(), "4 of 5");
    EXPECT_EQ(search.Older().MessageId, Id(1));
    EXPECT_TRUE(search.Complete());
    EXPECT_EQ(search.Older().MessageId, 0);
    EXPECT_FALSE(search.Older().WantsPage);
    EXPECT_EQ(search.Label(), "5 of 5");
    EXPECT_EQ(search.Hits(), (std::vector<int64_t>{Id(9), Id(7), Id(4), Id(3), Id(1)}));
    for (const int expected : {3, 4, 7, 9}) EXPECT_EQ(search.Newer(), Id(expected));
    EXPECT_EQ(search.Newer(), 0);
    EXPECT_EQ(search.Label(), "1 of 5");
  }
}

// An answer of an earlier search changes nothing; nor does one after the bar was closed.
TEST(MessageSearch, AnswersOfAnEarlierSearchAreDropped) {
  TqvnMessageSearch search;
  const uint64_t first = search.Start(-5, "rop");
  const uint64_t second = search.Start(-5, "rope");
  EXPECT_FALSE(AddPage(search, first, Page({9}, 1, true)));
  EXPECT_TRUE(search.Hits().empty());
  EXPECT_EQ(search.Label(), "Searching…");
  search.Fail(first, "Request aborted");
  EXPECT_EQ(search.Label(), "Searching…");
  EXPECT_EQ(AddPage(search, second, Page({7}, 1, true)), Id(7));
  search.Stop();
  EXPECT_FALSE(AddPage(search, second, Page({5}, 1, true)));
  EXPECT_FALSE(search.Active());
  EXPECT_EQ(search.Label(), "");
}

TEST(MessageSearch, NothingFoundAndRefusalsAreSaid) {
  TqvnMessageSearch search;
  uint64_t generation = search.Start(-5, "zebra");
  EXPECT_FALSE(AddPage(search, generation, Page({}, 0, true)));
  EXPECT_EQ(search.Label(), "No messages found");
  EXPECT_EQ(search.Older().MessageId, 0);
  EXPECT_FALSE(search.Older().WantsPage);
  // total_count -1: TDLib does not know; the hits held are counted.
  generation = search.Start(-5, "rope");
  AddPage(search, generation, Page({9, 8}, -1, true, 8));
  EXPECT_EQ(search.Label(), "1 of 2");
  search.Older();
  ASSERT_TRUE(search.Older().WantsPage);
  search.Fail(generation, "Chat not found (error 400)");
  EXPECT_EQ(search.Label(), "The search failed: Chat not found (error 400)");
  EXPECT_FALSE(search.Older().WantsPage);
  EXPECT_EQ(search.Newer(), Id(9));
}

}  // namespace
}  // namespace qvn::test
