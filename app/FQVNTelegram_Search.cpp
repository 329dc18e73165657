// Searching: the box over the chat list, which filters the rows loaded as the user types and,
// after a pause, asks TDLib for the chats it knows, those Telegram's servers know and, for a
// username, the public ones (TqvnChatFilter holds the query, what was found and the rows'
// order); and the bar over the conversation, which asks TDLib for the messages of the chat shown
// that hold the words typed and moves between them, newest first (TqvnMessageSearch), each one
// shown as a reply quote's message is (ShowMessage loads older pages until it is there).
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <unordered_map>

#include "app/FQVNTelegram.h"
#include "app/qvnChatHeader.h"
#include "app/qvnChatRows.h"
#include "app/qvnConversationView.h"

namespace qvn {

namespace {

// The pause after the last key before TDLib is asked.
constexpr int kSearchPauseMilliseconds = 300;
// Chats asked of each of TDLib's chat searches, and messages per page of a message search.
constexpr int32_t kFoundChatsLimit = 50;
constexpr int32_t kFoundMessagesPage = 50;

const QKeyCombination kFindKeys(Qt::CTRL, Qt::Key_F);
const QKeyCombination kSearchChatsKeys(Qt::CTRL, Qt::Key_K);

// Hands the key presses of the object it watches to a handler of the window's; a true result
// takes the key.
class TKeys : public QObject {
 public:
  TKeys(QObject* aWatched, std::function<bool(const QKeyEvent&)> aHandle)
      : QObject(aWatched), FHandle(std::move(aHandle)) {
    aWatched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() == QEvent::KeyPress) return FHandle(*static_cast<QKeyEvent*>(aEvent));
    return QObject::eventFilter(aWatched, aEvent);
  }

 private:
  std::function<bool(const QKeyEvent&)> FHandle;
};

// Text boxes take Ctrl+K for themselves (delete to the end of the line); inside aWindow this
// keeps them from it, so the window's shortcut has it wherever the focus is.
class TKeepSearchKeys : public QObject {
 public:
  explicit TKeepSearchKeys(QWidget* aWindow) : QObject(aWindow), FWindow(aWindow) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aEvent->type() != QEvent::ShortcutOverride ||
        static_cast<QKeyEvent*>(aEvent)->keyCombination() != kSearchChatsKeys) {
      return QObject::eventFilter(aWatched, aEvent);
    }
    auto* widget = qobject_cast<QWidget*>(aWatched);
    return widget != nullptr && FWindow->isAncestorOf(widget);
  }

 private:
  QWidget* FWindow;
};

QPushButton* SearchButton(QWidget* aParent, const char* aName, const QString& aCaption,
                          const char* aToolTip) {
  auto* button = new QPushButton(aCaption, aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->setToolTip(QString::fromUtf8(aToolTip));
  button->setFixedSize(25, 25);
  button->setAutoDefault(false);
  return button;
}

// A magnifying glass, for the chat header's search button.
QIcon MagnifierIcon(const QColor& aColor) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(aColor, 3.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(QRectF(5, 5, 16, 16));
  painter.drawLine(QPointF(19, 19), QPointF(27, 27));
  return QIcon(picture);
}

QString Q(const std::string& aText) {
  return QString::fromStdString(aText);
}

}  // namespace

// ---- Controls ----

void TFRMQVNTelegram::BuildSearch() {
  // The chat list's side of the splitter becomes a column: the search box over the list.
  const int listIndex = FSplitMessages->indexOf(listChats);
  auto* chatSide = new QWidget();
  chatSide->setObjectName(QStringLiteral("pnlChats"));
  txtChatSearch = new QLineEdit(chatSide);
  txtChatSearch->setObjectName(QStringLiteral("txtChatSearch"));
  txtChatSearch->setPlaceholderText(QStringLiteral("Search"));
  txtChatSearch->setClearButtonEnabled(true);
  txtChatSearch->setToolTip(QStringLiteral("Search chats (Ctrl+K)"));
  auto* chatColumn = new QVBoxLayout(chatSide);
  chatColumn->setContentsMargins(0, 0, 0, 0);
  chatColumn->setSpacing(3);
  chatColumn->addWidget(txtChatSearch);
  chatColumn->addWidget(listChats, 1);
  FSplitMessages->insertWidget(listIndex, chatSide);
  FSplitMessages->setStretchFactor(listIndex, 0);
  FChatSearchTimer = new QTimer(this);
  FChatSearchTimer->setSingleShot(true);
  FChatSearchTimer->setInterval(kSearchPauseMilliseconds);

  // The bar over the conversation, under the chat header: hidden until the user searches.
  pnlMessageSearch = new QFrame(FChatHeader->parentWidget());
  pnlMessageSearch->setObjectName(QStringLiteral("pnlMessageSearch"));
  txtMessageSearch = new QLineEdit(pnlMessageSearch);
  txtMessageSearch->setObjectName(QStringLiteral("txtMessageSearch"));
  txtMessageSearch->setPlaceholderText(QStringLiteral("Search messages in this chat"));
  txtMessageSearch->setClearButtonEnabled(true);
  lblMessageSearch = new QLabel(pnlMessageSearch);
  lblMessageSearch->setObjectName(QStringLiteral("lblMessageSearch"));
  lblMessageSearch->setTextFormat(Qt::PlainText);
  btnMessageSearchOlder = SearchButton(pnlMessageSearch, "btnMessageSearchOlder",
                                       QString(QChar(0x25B2)), "Next, older match (Enter)");
  btnMessageSearchNewer =
      SearchButton(pnlMessageSearch, "btnMessageSearchNewer", QString(QChar(0x25BC)),
                   "Previous, newer match (Shift+Enter)");
  btnMessageSearchClose = SearchButton(pnlMessageSearch, "btnMessageSearchClose",
                                       QString(QChar(0x2715)), "Close the search (Escape)");
  auto* searchRow = new QHBoxLayout(pnlMessageSearch);
  searchRow->setContentsMargins(4, 2, 4, 2);
  searchRow->setSpacing(4);
  searchRow->addWidget(txtMessageSearch, 1);
  searchRow->addWidget(lblMessageSearch);
  searchRow->addWidget(btnMessageSearchOlder);
  searchRow->addWidget(btnMessageSearchNewer);
  searchRow->addWidget(btnMessageSearchClose);
  auto* conversationColumn = qobject_cast<QVBoxLayout*>(FChatHeader->parentWidget()->layout());
  conversationColumn->insertWidget(conversationColumn->indexOf(FChatHeader) + 1, pnlMessageSearch);
  pnlMessageSearch->hide();
  btnMessageSearch = new QPushButton();
  btnMessageSearch->setObjectName(QStringLiteral("btnMessageSearch"));
  btnMessageSearch->setIcon(MagnifierIcon(palette().color(QPalette::WindowText)));
  btnMessageSearch->setToolTip(QStringLiteral("Search messages in this chat (Ctrl+F)"));
  btnMessageSearch->setFlat(true);
  btnMessageSearch->setFixedSize(28, 28);
  btnMessageSearch->setFocusPolicy(Qt::NoFocus);
  FChatHeader->AddChatControl(btnMessageSearch);
  FMessageSearchTimer = new QTimer(this);
  FMessageSearchTimer->setSingleShot(true);
  FMessageSearchTimer->setInterval(kSearchPauseMilliseconds);
}

void TFRMQVNTelegram::ConnectSearch() {
  connect(new QShortcut(QKeySequence(kFindKeys), this), &QShortcut::activated, this,
          [this] { Guarded(&TFRMQVNTelegram::FindPressed); });
  connect(new QShortcut(QKeySequence(kSearchChatsKeys), this), &QShortcut::activated, this,
          [this] { Guarded(&TFRMQVNTelegram::FocusChatSearch); });
  new TKeepSearchKeys(this);

  connect(txtChatSearch, &QLineEdit::textChanged, this,
          [this] { Guarded(&TFRMQVNTelegram::ChatSearchChanged); });
  connect(FChatSearchTimer, &QTimer::timeout, this,
          [this] { Guarded(&TFRMQVNTelegram::SearchChatsOnline); });
  new TKeys(txtChatSearch, [this](const QKeyEvent& aKey) {
    switch (aKey.key()) {
      case Qt::Key_Escape:
        if (txtChatSearch->text().isEmpty()) {
          listChats->setFocus(Qt::OtherFocusReason);
        } else {
          txtChatSearch->clear();
        }
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Guarded(&TFRMQVNTelegram::OpenFirstFoundChat);
        return true;
      case Qt::Key_Down:
        listChats->setFocus(Qt::OtherFocusReason);
        return true;
      default:
        return false;
    }
  });

  connect(btnMessageSearch, &QPushButton::clicked, this,
          [this] { Guarded(&TFRMQVNTelegram::ShowMessageSearch); });
  connect(txtMessageSearch, &QLineEdit::textChanged, this,
          [this] { Guarded(&TFRMQVNTelegram::MessageSearchChanged); });
  connect(FMessageSearchTimer, &QTimer::timeout, this,
          [this] { Guarded(&TFRMQVNTelegram::SearchMessages); });
  connect(btnMessageSearchOlder, &QPushButton::clicked, this,
          [this] { Guarded(&TFRMQVNTelegram::OlderMessageHit); });
  connect(btnMessageSearchNewer, &QPushButton::clicked, this,
          [this] { Guarded(&TFRMQVNTelegram::NewerMessageHit); });
  connect(btnMessageSearchClose, &QPushButton::clicked, this,
          [this] { Guarded(&TFRMQVNTelegram::CloseMessageSearch); });
  new TKeys(txtMessageSearch, [this](const QKeyEvent& aKey) {
    switch (aKey.key()) {
      case Qt::Key_Escape:
        Guarded(&TFRMQVNTelegram::CloseMessageSearch);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Guarded((aKey.modifiers() & Qt::ShiftModifier) != 0 ? &TFRMQVNTelegram::NewerMessageHit
                                                            : &TFRMQVNTelegram::OlderMessageHit);
        return true;
      case Qt::Key_Up:
        Guarded(&TFRMQVNTelegram::OlderMessageHit);
        return true;
      case Qt::Key_Down:
        Guarded(&TFRMQVNTelegram::NewerMessageHit);
        return true;
      default:
        return false;
    }
  });
}

void TFRMQVNTelegram::FindPressed() {
  const QWidget* focused = QApplication::focusWidget();
  if (FShownChat == 0 || focused == listChats || focused == txtChatSearch) {
    FocusChatSearch();
  } else {
    ShowMessageSearch();
  }
}

// ---- The chat list's search ----

void TFRMQVNTelegram::FocusChatSearch() {
  txtChatSearch->setFocus(Qt::ShortcutFocusReason);
  txtChatSearch->selectAll();
}

void TFRMQVNTelegram::ChatSearchChanged() {
  const bool wasActive = FChatFilter.Active();
  const uint64_t generation = FChatFilter.Generation();
  FChatFilter.SetQuery(txtChatSearch->text());
  if (FChatFilter.Generation() != generation) {
    FChatSearchTimer->stop();
    // Until TDLib has answered, "No chats found" would speak too soon.
    if (FChatFilter.Active() && LoggedIn() && FTelegram->Telegram().BotToken().empty()) {
      for (TqvnChatFilter::TSource source : FChatFilter.Sources()) FChatFilter.Asked(source);
      FChatSearchTimer->start();
    }
  }
  ApplyChatFilter();
  if (!wasActive || FChatFilter.Active()) return;
  // The whole list again, with the chat shown selected and in view.
  const auto row = FChatRows.find(FShownChat);
  QListWidgetItem* current = FShownChat != 0 && row != FChatRows.end() ? row->second : FAllChatsRow;
  listChats->setCurrentItem(current);
  listChats->scrollToItem(current);
}

void TFRMQVNTelegram::SearchChatsOnline() {
  if (!FChatFilter.Active() || !LoggedIn()) return;
  using TSource = TqvnChatFilter::TSource;
  const uint64_t generation = FChatFilter.Generation();
  const std::string query = FChatFilter.Query();
  const auto found = [this, generation](TSource aSource) {
    return Answered([this, generation, aSource](const TqvnTelegramAnswer& aAnswer) {
      ChatsFound(generation, aSource, aAnswer);
    });
  };
  for (TSource source : FChatFilter.Sources()) {
    FChatFilter.Asked(source);
    switch (source) {
      case TSource::known:
        FTelegram->SearchChats(query, kFoundChatsLimit, found(source));
        break;
      case TSource::server:
        FTelegram->SearchChatsOnServer(query, kFoundChatsLimit, found(source));
        break;
      case TSource::global:
        FTelegram->SearchPublicChats(FChatFilter.PublicQuery(), found(source));
        break;
    }
  }
}

void TFRMQVNTelegram::ChatsFound(uint64_t aGeneration, TqvnChatFilter::TSource aSource,
                                 const TqvnTelegramAnswer& aAnswer) {
  const std::vector<int64_t> ids =
      aAnswer.IsError() ? std::vector<int64_t>() : TqvnChatFilter::ChatIdsOf(*aAnswer.Document);
  if (!FChatFilter.Found(aGeneration, aSource, ids)) return;  // an earlier query's
  if (aAnswer.IsError()) DoLog("Telegram could not search for chats: " + RefusalText(aAnswer));
  // Chats TDLib just announced get their rows here; RefreshChatRows applies the filter.
  for (int64_t id : ids) FChangedChats.insert(id);
  RefreshChatRows();
}

void TFRMQVNTelegram::ApplyChatFilter() {
  const bool active = FChatFilter.Active();
  const TqvnChatFilter::TRows rows = active ? FChatFilter.Rows(FModel) : TqvnChatFilter::TRows();
  // The chats that match keep their places in the list; those found follow in TDLib's order,
  // and the global search's under its heading.
  std::unordered_map<int64_t, int> places;
  for (int64_t id : rows.Matches) places.emplace(id, 0);
  int place = 0;
  for (int64_t id : rows.Found) places.emplace(id, ++place);
  const bool nothing = active && places.empty() && rows.Global.empty() && !FChatFilter.Searching();
  const int headingPlace = ++place;
  for (int64_t id : rows.Global) places.emplace(id, ++place);

  bool moved = false;
  const auto show = [&moved](TqvnChatRow* aRow, bool aShown, int aPlace) {
    if (aRow->isHidden() == aShown) aRow->setHidden(!aShown);
    if (aRow->Place() != aPlace) {
      aRow->SetPlace(aPlace);
      moved = true;
    }
  };
  for (auto& [id, row] : FChatRows) {
    const auto found = places.find(id);
    show(row, !active || found != places.end(), found != places.end() ? found->second : 0);
  }
  show(FAllChatsRow, !active, 0);
  // The heading is a row only while it shows, so the list holds nothing else meanwhile.
  if (!active || (!nothing && rows.Global.empty())) {
    delete FSearchHeading;
    FSearchHeading = nullptr;
  } else {
    if (FSearchHeading == nullptr) {
      FSearchHeading = TqvnChatRow::Heading(QString());
      listChats->addItem(FSearchHeading);
      moved = true;
    }
    FSearchHeading->setText(nothing ? QStringLiteral("No chats found")
                                    : QStringLiteral("Global search"));
    show(FSearchHeading, true, headingPlace);
  }
  if (moved) listChats->sortItems(Qt::DescendingOrder);
}

void TFRMQVNTelegram::OpenFirstFoundChat() {
  for (int i = 0; i < listChats->count(); ++i) {
    auto* row = dynamic_cast<TqvnChatRow*>(listChats->item(i));
    if (row == nullptr || row->isHidden() || row->IsHeading() || row->AllChats()) continue;
    listChats->setCurrentItem(row);
    listChatsClick();
    return;
  }
}

// ---- The search in the conversation shown ----

void TFRMQVNTelegram::ShowMessageSearch() {
  if (FShownChat == 0) {
    FocusChatSearch();
    return;
  }
  pnlMessageSearch->show();
  txtMessageSearch->setFocus(Qt::ShortcutFocusReason);
  txtMessageSearch->selectAll();
}

void TFRMQVNTelegram::CloseMessageSearch() {
  FMessageSearchTimer->stop();
  FMessageSearch.Stop();
  const bool focused = pnlMessageSearch->isAncestorOf(QApplication::focusWidget());
  pnlMessageSearch->hide();
  {
    const QSignalBlocker quiet(txtMessageSearch);
    txtMessageSearch->clear();
  }
  UpdateMessageSearchLabel();
  if (focused && FShownChat != 0) listConversation->setFocus(Qt::OtherFocusReason);
}

void TFRMQVNTelegram::MessageSearchChanged() {
  FMessageSearchTimer->stop();
  if (txtMessageSearch->text().trimmed().isEmpty()) {
    FMessageSearch.Stop();
  } else {
    FMessageSearchTimer->start();
  }
  UpdateMessageSearchLabel();
}

void TFRMQVNTelegram::SearchMessages() {
  FMessageSearchTimer->stop();
  const std::string query = txtMessageSearch->text().trimmed().toStdString();
  if (query.empty() || FShownChat == 0) return;
  if (!LoggedIn()) {
    FMessageSearch.Stop();
    lblMessageSearch->setText(QStringLiteral("Log in to search the messages"));
    return;
  }
  FMessageSearch.Start(FShownChat, query);
  RequestFoundMessages();
  UpdateMessageSearchLabel();
}

void TFRMQVNTelegram::RequestFoundMessages() {
  const uint64_t generation = FMessageSearch.Generation();
  FMessageSearch.Asking();
  FTelegram->SearchChatMessages(FMessageSearch.ChatId(), FMessageSearch.Query(),
                                FMessageSearch.NextFrom(), 0, kFoundMessagesPage,
                                Answered([this, generation](const TqvnTelegramAnswer& aAnswer) {
                                  MessagesFound(generation, aAnswer);
                                }));
}

void TFRMQVNTelegram::MessagesFound(uint64_t aGeneration, const TqvnTelegramAnswer& aAnswer) {
  if (aAnswer.IsError()) {
    FMessageSearch.Fail(aGeneration, RefusalText(aAnswer));
    UpdateMessageSearchLabel();
    return;
  }
  const std::optional<int64_t> hit = FMessageSearch.AddPage(aGeneration, *aAnswer.Document);
  UpdateMessageSearchLabel();
  if (hit) ShowMessageHit(*hit);
}

void TFRMQVNTelegram::OlderMessageHit() {
  const std::string query = txtMessageSearch->text().trimmed().toStdString();
  if (query.empty()) return;
  // A text not searched yet (typed within the pause) is searched first.
  if (!FMessageSearch.Active() || FMessageSearch.Query() != query ||
      FMessageSearch.ChatId() != FShownChat) {
    SearchMessages();
    return;
  }
  const TqvnMessageSearch::TStep step = FMessageSearch.Older();
  if (step.MessageId != 0) ShowMessageHit(step.MessageId);
  if (step.WantsPage) RequestFoundMessages();
  UpdateMessageSearchLabel();
}

void TFRMQVNTelegram::NewerMessageHit() {
  if (const int64_t hit = FMessageSearch.Newer()) ShowMessageHit(hit);
  UpdateMessageSearchLabel();
}

void TFRMQVNTelegram::ShowMessageHit(int64_t aMessageId) {
  if (FMessageSearch.ChatId() == FShownChat) ShowMessage(aMessageId);
}

void TFRMQVNTelegram::UpdateMessageSearchLabel() {
  lblMessageSearch->setText(Q(FMessageSearch.Label()));
}

}  // namespace qvn
