// TqvnChatFilter: what the chat list shows while the user searches it: the query typed in the
// search box, the chats of the list that match it, and what TDLib found for it.
//
// The window sets the box's text (SetQuery) on every change and filters the rows it has at once
// (Rows); after a pause it asks TDLib for the rest (the searches of Sources) and hands each
// answer to Found with the generation the request was made in: an answer to an earlier query
// is dropped. Rows lists the chats to show, each once: first those of the model that match (the
// title holds the query, or a private chat's user's username does, ignoring case, as Telegram's
// own chat search does), in the chat list's order; then the chats TDLib found that are not among
// them (those it knows, then those Telegram's servers know for the account); then, under their
// own heading, the public chats of the global search: those outside the main chat list stay
// there even when their titles match, since they are not the account's chats.
//
// Pure: no window, no requests; Qt Core for the case folding of the texts. GUI thread (the
// window's).
#ifndef QVN_APP_QVNCHATFILTER_H
#define QVN_APP_QVNCHATFILTER_H

#include <QString>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/qvnChatModel.h"

namespace qvn {

// How a name holds what the user typed, wherever chats are searched by name (this filter, the
// chat picker): aFoldedQuery, trimmed and case-folded, anywhere in aName, whatever the case.
bool NameHolds(const QString& aName, const QString& aFoldedQuery);
// The query as NameHolds takes it.
QString FoldedQuery(const QString& aText);

class TqvnChatFilter {
 public:
  // TDLib's searches for a query: the chats it knows (searchChats), those Telegram's servers
  // know for the account (searchChatsOnServer), the public ones (searchPublicChats).
  enum class TSource { known, server, global };

  // The box's text; a text of blanks only is no query. A new query starts a new generation and
  // forgets what was found for the last one.
  void SetQuery(const QString& aText);
  bool Active() const { return !FQuery.isEmpty(); }
  uint64_t Generation() const { return FGeneration; }
  // The query as TDLib's chat searches take it: the text without the blanks around it.
  std::string Query() const { return FQuery.toStdString(); }
  // The searches worth asking TDLib for: the chats it knows and the server's always, the public
  // chats for a query that is a username ("@" and a name, or 5 or more letters, digits and
  // underscores).
  std::vector<TSource> Sources() const;
  // The query as searchPublicChats takes it: without its "@".
  std::string PublicQuery() const;

  // The window asked TDLib for aSource's search of the current query.
  void Asked(TSource aSource);
  // TDLib's answer to aSource's search made in aGeneration: the chats found (none when TDLib
  // refused). False, and nothing kept, for an earlier generation's answer.
  bool Found(uint64_t aGeneration, TSource aSource, std::vector<int64_t> aChatIds);
  // Some search asked for the current query has not been answered yet.
  bool Searching() const { return !FWaiting.empty(); }

  struct TRows {
    std::vector<int64_t> Matches;  // the model's chats that match, in the list's order
    std::vector<int64_t> Found;    // then what TDLib found among known chats
    std::vector<int64_t> Global;   // and the public chats, under a heading
  };
  // The chats to show for the query, each once; only chats the model holds.
  TRows Rows(const TqvnChatModel& aModel) const;

  // The chat ids of a "chats" answer, in TDLib's order.
  static std::vector<int64_t> ChatIdsOf(const TqvnJSON& aAnswer);

 private:
  // Whether aChat matches the query.
  bool Matches(const TqvnChatModel& aModel, const TqvnChat& aChat) const;

  QString FQuery;   // trimmed, as typed
  QString FFolded;  // case-folded, for matching
  uint64_t FGeneration = 0;
  std::vector<int64_t> FFound[3];  // by TSource
  std::set<TSource> FWaiting;
};

}  // namespace qvn

#endif  // QVN_APP_QVNCHATFILTER_H
