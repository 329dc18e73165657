#include "app/qvnTrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <algorithm>

namespace qvn {

namespace {

constexpr int kIconSize = 64;
// Telegram's red of unread badges.
const QColor kBadgeColor(0xE5, 0x39, 0x35);

QString CountText(int64_t aCount) {
  return aCount > 99 ? QStringLiteral("99+") : QString::number(aCount);
}

}  // namespace

QImage BadgedIcon(const QImage& aBase, int64_t aCount) {
  if (aCount <= 0) return aBase;
  QImage image = aBase.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QString text = CountText(aCount);
  const int height = image.height() * 11 / 20;
  const int width =
      std::min(image.width(), height + static_cast<int>(text.size() - 1) * height * 2 / 5);
  const QRectF badge(image.width() - width, image.height() - height, width, height);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kBadgeColor);
  painter.drawRoundedRect(badge, height / 2.0, height / 2.0);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(std::max(1, height * 3 / 4 - (text.size() > 2 ? height / 6 : 0)));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, text);
  return image;
}

TqvnTrayIcon::TqvnTrayIcon(const QIcon& aProgramIcon, QObject* aParent)
    : QObject(aParent),
      FBase(aProgramIcon.pixmap(kIconSize, kIconSize).toImage()),
      FMenu(new QMenu()),
      FTray(new QSystemTrayIcon(this)) {
  if (FBase.isNull()) {
    FBase = QImage(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    FBase.fill(Qt::transparent);
  }
  connect(FMenu->addAction(QStringLiteral("Show Velune")), &QAction::triggered, this, [this] {
    if (OnShowWindow) OnShowWindow();
  });
  FMenu->addSeparator();
  connect(FMenu->addAction(QStringLiteral("Quit")), &QAction::triggered, this, [this] {
    if (OnQuit) OnQuit();
  });
  FTray->setContextMenu(FMenu);
  connect(FTray, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason aReason) {
            if (aReason == QSystemTrayIcon::Trigger && OnShowWindow) OnShowWindow();
          });
  connect(FTray, &QSystemTrayIcon::messageClicked, this, [this] {
    if (OnActivated) OnActivated(FBalloonChat);
  });
  SetUnread(0);
  FTray->setVisible(QSystemTrayIcon::isSystemTrayAvailable());
}

TqvnTrayIcon::~TqvnTrayIcon() {
  delete FMenu;
}

void TqvnTrayIcon::SetUnread(int64_t aCount) {
  FUnread = std::max<int64_t>(aCount, 0);
  FTray->setIcon(Icon());
  FTray->setToolTip(ToolTip());
}

QIcon TqvnTrayIcon::Icon() const {
  return QIcon(QPixmap::fromImage(BadgedIcon(FBase, FUnread)));
}

QString TqvnTrayIcon::ToolTip() const {
  const QString program = QStringLiteral("Velune Telegram Client");
  if (FUnread == 0) return program;
  return program + QStringLiteral(" — ") +
         (FUnread == 1 ? QStringLiteral("1 unread message")
                       : QStringLiteral("%1 unread messages").arg(FUnread));
}

void TqvnTrayIcon::Show(int64_t aChatId, const std::string& aSummary, const std::string& aBody) {
  if (!FTray->isVisible() || !QSystemTrayIcon::supportsMessages()) return;
  FBalloonChat = aChatId;
  FTray->showMessage(QString::fromStdString(aSummary), QString::fromStdString(aBody));
}

}  // namespace qvn
