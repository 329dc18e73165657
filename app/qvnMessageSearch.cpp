#include "app/qvnMessageSearch.h"

#include <algorithm>

#include "client/qvnTelegram_Reading.h"

namespace qvn {

uint64_t TqvnMessageSearch::Start(int64_t aChatId, std::string aQuery) {
  const uint64_t generation = FGeneration + 1;
  *this = TqvnMessageSearch();
  FGeneration = generation;
  FChatId = aChatId;
  FQuery = std::move(aQuery);
  return FGeneration;
}

void TqvnMessageSearch::Stop() {
  const uint64_t generation = FGeneration + 1;
  *this = TqvnMessageSearch();
  FGeneration = generation;
}

int64_t TqvnMessageSearch::Current() const {
  return FCurrent >= 0 ? FHits[static_cast<size_t>(FCurrent)] : 0;
}

std::optional<int64_t> TqvnMessageSearch::AddPage(uint64_t aGeneration, const TqvnJSON& aAnswer) {
  if (aGeneration != FGeneration || !Active()) return std::nullopt;
  const TqvnTDLibObject answer(aAnswer);
  const size_t held = FHits.size();
  for (const TqvnTDLibObject& message : answer.Items("messages")) {
    const int64_t id = message.Get<int64_t>("id");
    if (id != 0 && std::find(FHits.begin(), FHits.end(), id) == FHits.end()) FHits.push_back(id);
  }
  FTotal = answer.Get<int32_t>("total_count");
  const int64_t next = answer.Type() == "foundChatMessages"
                           ? answer.Get<int64_t>("next_from_message_id")
                           : (FHits.size() > held ? FHits.back() : 0);
  // A page that leads nowhere new ends the search, so a repeated answer cannot loop.
  FComplete = next == 0 || next == FNextFrom ||
              (FTotal >= 0 && FHits.size() >= static_cast<size_t>(FTotal));
  FNextFrom = next;
  FLoading = false;
  FAnswered = true;
  const bool waited = FOlderWaits;
  FOlderWaits = false;
  if ((FCurrent < 0 || waited) && FCurrent + 1 < static_cast<int>(FHits.size())) {
    ++FCurrent;
    return Current();
  }
  return std::nullopt;
}

void TqvnMessageSearch::Fail(uint64_t aGeneration, std::string aReason) {
  if (aGeneration != FGeneration || !Active()) return;
  FFailure = std::move(aReason);
  FLoading = false;
  FComplete = true;
  FOlderWaits = false;
}

TqvnMessageSearch::TStep TqvnMessageSearch::Older() {
  if (!FAnswered) return {};
  if (FCurrent + 1 < static_cast<int>(FHits.size())) {
    ++FCurrent;
    return {Current(), false};
  }
  if (FComplete) return {};
  FOlderWaits = true;
  return {0, !FLoading};
}

int64_t TqvnMessageSearch::Newer() {
  if (FCurrent <= 0) return 0;
  --FCurrent;
  return Current();
}

std::string TqvnMessageSearch::Label() const {
  if (!Active()) return {};
  if (!FFailure.empty()) return "The search failed: " + FFailure;
  if (!FAnswered) return "Searching…";
  if (FHits.empty()) return "No messages found";
  const size_t total = std::max(FHits.size(), static_cast<size_t>(std::max(FTotal, 0)));
  return std::to_string(FCurrent + 1) + " of " + std::to_string(total);
}

}  // namespace qvn
