#include "app/qvnChatFilter.h"

#include <QRegularExpression>
#include <algorithm>
#include <unordered_set>

#include "client/qvnTelegram_Reading.h"

namespace qvn {

namespace {

// Telegram's usernames: letters, digits and underscores; searching public chats by fewer than
// five of them finds nothing without an "@" to say a name is meant.
const QRegularExpression kUsername(QStringLiteral("^@?([A-Za-z0-9_]+)$"));
constexpr qsizetype kUsernameLengthMin = 5;

size_t Index(TqvnChatFilter::TSource aSource) {
  return static_cast<size_t>(aSource);
}

}  // namespace

bool NameHolds(const QString& aName, const QString& aFoldedQuery) {
  return aName.toCaseFolded().contains(aFoldedQuery);
}

QString FoldedQuery(const QString& aText) {
  return aText.trimmed().toCaseFolded();
}

void TqvnChatFilter::SetQuery(const QString& aText) {
  const QString query = aText.trimmed();
  if (query == FQuery) return;
  FQuery = query;
  FFolded = FoldedQuery(query);
  ++FGeneration;
  for (std::vector<int64_t>& found : FFound) found.clear();
  FWaiting.clear();
}

std::vector<TqvnChatFilter::TSource> TqvnChatFilter::Sources() const {
  if (!Active()) return {};
  std::vector<TSource> sources = {TSource::known, TSource::server};
  const QRegularExpressionMatch name = kUsername.match(FQuery);
  if (name.hasMatch() &&
      (FQuery.startsWith(QLatin1Char('@')) || name.capturedLength(1) >= kUsernameLengthMin)) {
    sources.push_back(TSource::global);
  }
  return sources;
}

std::string TqvnChatFilter::PublicQuery() const {
  return (FQuery.startsWith(QLatin1Char('@')) ? FQuery.mid(1) : FQuery).toStdString();
}

void TqvnChatFilter::Asked(TSource aSource) {
  FWaiting.insert(aSource);
}

bool TqvnChatFilter::Found(uint64_t aGeneration, TSource aSource, std::vector<int64_t> aChatIds) {
  if (aGeneration != FGeneration) return false;
  FFound[Index(aSource)] = std::move(aChatIds);
  FWaiting.erase(aSource);
  return true;
}

bool TqvnChatFilter::Matches(const TqvnChatModel& aModel, const TqvnChat& aChat) const {
  if (!Active()) return true;
  if (NameHolds(QString::fromStdString(aChat.Title), FFolded)) return true;
  const TqvnUser* user = aChat.UserId != 0 ? aModel.User(aChat.UserId) : nullptr;
  if (user == nullptr || user->Username.empty()) return false;
  const QString name = FFolded.startsWith(QLatin1Char('@')) ? FFolded.mid(1) : FFolded;
  return !name.isEmpty() && NameHolds(QString::fromStdString(user->Username), name);
}

TqvnChatFilter::TRows TqvnChatFilter::Rows(const TqvnChatModel& aModel) const {
  TRows rows;
  // A public chat outside the main list is not one of the account's chats: it stays under the
  // global search's heading even when its title matches.
  std::unordered_set<int64_t> publicOnly;
  for (int64_t id : FFound[Index(TSource::global)]) {
    const TqvnChat* chat = aModel.Chat(id);
    if (chat != nullptr && chat->Order == 0) publicOnly.insert(id);
  }
  std::unordered_set<int64_t> listed = publicOnly;
  for (int64_t id : aModel.ChatIdsInOrder()) {
    if (!publicOnly.contains(id) && Matches(aModel, *aModel.Chat(id))) {
      rows.Matches.push_back(id);
      listed.insert(id);
    }
  }
  const auto add = [&](TSource aSource, std::vector<int64_t>& aRows) {
    for (int64_t id : FFound[Index(aSource)]) {
      if (aModel.Chat(id) != nullptr && listed.insert(id).second) aRows.push_back(id);
    }
  };
  add(TSource::known, rows.Found);
  add(TSource::server, rows.Found);
  std::unordered_set<int64_t> global;
  for (int64_t id : FFound[Index(TSource::global)]) {
    const bool elsewhere = !publicOnly.contains(id) && !listed.insert(id).second;
    if (aModel.Chat(id) != nullptr && !elsewhere && global.insert(id).second) {
      rows.Global.push_back(id);
    }
  }
  return rows;
}

std::vector<int64_t> TqvnChatFilter::ChatIdsOf(const TqvnJSON& aAnswer) {
  std::vector<int64_t> ids;
  for (const TqvnTDLibObject& id : TqvnTDLibObject(aAnswer).Items("chat_ids")) {
    ids.push_back(id.Get<int64_t>());
  }
  return ids;
}

}  // namespace qvn
