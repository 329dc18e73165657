// TqvnMessageSearch: a search for words in the conversation shown, as the window's search bar
// runs it: the hits TDLib's answers to searchChatMessages bring page by page (newest first), the
// hit the user is on, and the line that says where they are ("3 of 17", "No messages found").
//
// The window starts a search (Start) for a chat and a query, asks TDLib for the page that starts
// at NextFrom, and hands each answer to AddPage with the generation its request was made in: an
// answer of an earlier search is dropped. The first page puts the user on the newest hit; Older
// and Newer move between hits, Older asking for the next page when the hits held are used up
// (the page's first new hit is then the one to show). Answers are read in both layouts:
// "foundChatMessages" {total_count, messages, next_from_message_id} (TDLib 1.8.14 on) and
// "messages" {total_count, messages} of older releases, whose next page starts at the last hit.
//
// Plain C++ without Qt; one thread (the window's).
#ifndef QVN_APP_QVNMESSAGESEARCH_H
#define QVN_APP_QVNMESSAGESEARCH_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/qvnJSON.h"

namespace qvn {

class TqvnMessageSearch {
 public:
  // A new search of aQuery in aChatId, with no hits yet; returns its generation.
  uint64_t Start(int64_t aChatId, std::string aQuery);
  // No search any more (the bar was closed): every answer still on its way is dropped.
  void Stop();

  bool Active() const { return FChatId != 0; }
  int64_t ChatId() const { return FChatId; }
  const std::string& Query() const { return FQuery; }
  uint64_t Generation() const { return FGeneration; }
  // Where the next page starts: 0 (the newest message) for the first.
  int64_t NextFrom() const { return FNextFrom; }
  // TDLib has no more hits.
  bool Complete() const { return FComplete; }
  const std::vector<int64_t>& Hits() const { return FHits; }
  // The hit the user is on; 0 before the first page.
  int64_t Current() const;

  // The window asked TDLib for the page at NextFrom.
  void Asking() { FLoading = true; }
  // TDLib's answer for aGeneration's search: the hit to show now (the newest after the first
  // page, the next older one after a page Older waited for), or none. An answer of an earlier
  // search changes nothing.
  std::optional<int64_t> AddPage(uint64_t aGeneration, const TqvnJSON& aAnswer);
  // TDLib refused the page's request (aReason in words): the search ends where it is.
  void Fail(uint64_t aGeneration, std::string aReason);

  // The next older hit. Past the last hit held, while TDLib has more, WantsPage is set: the
  // window asks for the page, and AddPage gives the hit.
  struct TStep {
    int64_t MessageId = 0;  // the hit to show; 0 for none
    bool WantsPage = false;
  };
  TStep Older();
  // The next newer hit; 0 at the newest.
  int64_t Newer();

  // Where the user is: "" without a search, "Searching…" until the first page, "No messages
  // found", "3 of 17" (TDLib's total, or the hits held where it says less), or why it failed.
  std::string Label() const;

 private:
  uint64_t FGeneration = 0;
  int64_t FChatId = 0;
  std::string FQuery;
  std::vector<int64_t> FHits;  // newest first
  int FCurrent = -1;           // index into FHits
  int32_t FTotal = 0;          // TDLib's count of every hit; -1 when it does not know
  int64_t FNextFrom = 0;
  bool FLoading = false;
  bool FComplete = false;
  bool FAnswered = false;    // a first page came
  bool FOlderWaits = false;  // Older waits for the next page
  std::string FFailure;
};

}  // namespace qvn

#endif  // QVN_APP_QVNMESSAGESEARCH_H
