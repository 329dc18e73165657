#include "app/qvnAccountDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {
namespace {

QLineEdit* Shown(QWidget* aParent, const char* aName) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(QString::fromLatin1(aName));
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

TqvnAccountDialog::TqvnAccountDialog(QWidget* aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("AccountDialog"));
  setWindowTitle(QStringLiteral("Account"));
  FName = Shown(this, "txtAccountName");
  FPhoneNumber = Shown(this, "txtAccountPhone");
  FApiId = Shown(this, "txtAccountApiId");
  FApiHash = Shown(this, "txtAccountApiHash");
  FApiHash->setEchoMode(QLineEdit::Password);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Name"), FName);
  form->addRow(QStringLiteral("Phone Number"), FPhoneNumber);
  form->addRow(QStringLiteral("API Id"), FApiId);
  form->addRow(QStringLiteral("API Hash"), FApiHash);
  auto* logOut = new QPushButton(QStringLiteral("Log Out…"), this);
  logOut->setObjectName(QStringLiteral("btnAccountLogOut"));
  logOut->setAutoDefault(false);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("btnAccountClose"));
  close->setDefault(true);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(logOut);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addLayout(buttons);
  connect(logOut, &QPushButton::clicked, this, &TqvnAccountDialog::LogOutWanted);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  resize(380, sizeHint().height());
}

void TqvnAccountDialog::SetAccount(const QString& aName, const QString& aPhoneNumber,
                                   const QString& aApiId, const QString& aApiHash) {
  FName->setText(aName);
  FPhoneNumber->setText(aPhoneNumber);
  FApiId->setText(aApiId);
  FApiHash->setText(aApiHash);
}

}  // namespace qvn
