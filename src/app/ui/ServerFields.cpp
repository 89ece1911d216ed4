/*
 * A group of fields for the host, port, database, user, password and encryption, filled from a
 * saved address and read back as a checked one. address() validates the fields in order and stops
 * at the first fault, so only one message shows at a time. check() then tries the server with that
 * address and the typed password, and puts the focus on the field most likely at fault.
 */
#include "ServerFields.h"

#include "data/Messages.h"
#include "ui_ServerFields.h"

#include <QGuiApplication>

namespace vxr {

ServerFields::ServerFields(QWidget *parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::ServerFields>())
{
    ui->setupUi(this);
}

ServerFields::~ServerFields() = default;

void ServerFields::setAddress(const ServerAddress &address)
{
    ui->edtHost->setText(address.host);
    // A port of zero or below shows as 5432, PostgreSQL's default, so an unset address still
    // offers a usable value.
    ui->edtPort->setText(QString::number(address.port > 0 ? address.port : 5432));
    ui->edtDatabase->setText(address.database);
    ui->edtUser->setText(address.user);
    ui->chkEncrypted->setChecked(address.encrypted);
}

std::optional<ServerAddress> ServerFields::address(Messages &messages)
{
    ServerAddress a;
    a.host = ui->edtHost->text().trimmed();
    a.database = ui->edtDatabase->text().trimmed();
    a.user = ui->edtUser->text().trimmed();
    a.encrypted = ui->chkEncrypted->isChecked();
    const auto refuse = [&messages](const QString &text, QLineEdit *field) {
        messages.info(text);
        field->setFocus();
        // The lambda returns std::nullopt_t, which becomes an empty optional at each return that
        // uses it.
        return std::nullopt;
    };
    if (a.host.isEmpty())
        return refuse(QStringLiteral("请输入服务器！"), ui->edtHost);
    bool number = false;
    // toInt fails on "" or "80a", and the range test rejects values such as 0 or 70000; either way
    // the focus goes back to the port.
    a.port = ui->edtPort->text().trimmed().toInt(&number);
    if (!number || a.port < 1 || a.port > 65535)
        return refuse(QStringLiteral("端口应是 1 到 65535 之间的数字！"), ui->edtPort);
    if (a.database.isEmpty())
        return refuse(QStringLiteral("请输入数据库！"), ui->edtDatabase);
    if (a.user.isEmpty())
        return refuse(QStringLiteral("请输入用户！"), ui->edtUser);
    return a;
}

QString ServerFields::password() const
{
    return ui->edtServerPassword->text();
}

void ServerFields::focusFirst()
{
    ui->edtHost->setFocus();
}

ServerCheck ServerFields::check(Messages &messages, const ServerAddress &address)
{
    // A server that does not answer takes a few seconds to give up on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ServerCheck found = checkServer(address, password());
    QGuiApplication::restoreOverrideCursor();
    // An empty database counts as found here: no field is blamed, and the caller decides what an
    // empty server means.
    if (found.outcome == ServerCheck::Outcome::Ready
        || found.outcome == ServerCheck::Outcome::Empty)
        return found;
    messages.info(found.message());
    switch (found.outcome) {
    case ServerCheck::Outcome::WrongPassword:
        ui->edtServerPassword->setFocus();
        ui->edtServerPassword->selectAll();
        break;
    case ServerCheck::Outcome::NoDatabase:
    case ServerCheck::Outcome::Foreign:
        ui->edtDatabase->setFocus();
        break;
    case ServerCheck::Outcome::CertificateRefused:
        ui->chkEncrypted->setFocus();
        break;
    // Any other failure puts the focus on the host field.
    default:
        ui->edtHost->setFocus();
        break;
    }
    return found;
}

} // namespace vxr
