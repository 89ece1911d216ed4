/*
 * A dialog that points the program's next start at the shop's server. The constructor shows where
 * the current connection goes and names any environment variables that would override the saved
 * choice. It also fills the server fields from the saved settings file, or else from the current
 * connection. On OK the address is validated and the server is tried, and only a ready server is
 * saved. A typed password goes to the password file, then the address goes to the data folder's
 * settings file, both inside one guarded step.
 */
#include "TConnectForm.h"

#include "ServerFields.h"
#include "data/Messages.h"
#include "data/PasswordFile.h"
#include "ui_TConnectForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

namespace vxr {

namespace {

// The variables that decide in place of this window, by name.
QStringList decidingVariables(const EnvironmentSettings &environment)
{
    QStringList names;
    // VXR_DB_KIND is listed whenever the environment supplied a kind, without looking at the
    // variable's text here.
    if (environment.kind)
        names << QStringLiteral("VXR_DB_KIND");
    const std::pair<bool, const char *> fields[] = {
        { environment.host, "PGHOST" },         { environment.port, "PGPORT" },
        { environment.database, "PGDATABASE" }, { environment.user, "PGUSER" },
        { environment.sslMode, "PGSSLMODE" },
    };
    // A libpq variable is named only when the environment settings took that field and the
    // variable is non-empty now; PGSERVICE is named whenever it is set, since a service entry can
    // supply any of the fields.
    for (const auto &[set, name] : fields)
        if (set && !qEnvironmentVariableIsEmpty(name))
            names << QString::fromLatin1(name);
    if (!qEnvironmentVariableIsEmpty("PGSERVICE"))
        names << QStringLiteral("PGSERVICE");
    return names;
}

} // namespace

TConnectForm::TConnectForm(Messages &messages, QString dataFolder,
                           const ConnectionSettings &current, const QString &now,
                           const EnvironmentSettings &environment, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TConnectForm>()),
      m_messages(messages),
      m_dataFolder(std::move(dataFolder))
{
    ui->setupUi(this);
    m_server = new ServerFields(this);
    // The fields sit at fixed coordinates inside a fixed-size window; the tab order runs from them
    // to OK.
    m_server->setGeometry(12, 88, 330, 214);
    setTabOrder(m_server, ui->BtnOk);
    fixWindowSize(this, QSize(352, 350));
    // Esc keeps what was typed; 取消/关闭 close the window.
    applyKeyboardRules(this, false);
    ui->lblNow->setText(current.kind == DatabaseKind::Server
                                ? QStringLiteral("现在使用店里的服务器：%1").arg(now)
                                : QStringLiteral("现在使用本机的数据库：%1").arg(now));
    const QStringList deciding = decidingVariables(environment);
    ui->lblEnvironment->setText(
            deciding.isEmpty()
                    ? QStringLiteral("新的设置在下次启动程序时使用。")
                    : QStringLiteral("新的设置在下次启动程序时使用；环境变量 %1 优先于这里的设置。")
                              .arg(deciding.join(QStringLiteral("、"))));
    // A saved server address wins, so the window shows what the next start will use. When the file
    // holds a local database or nothing, the current connection is shown if it is a server.
    if (const auto saved = connectionfile::load(m_dataFolder);
        saved && saved->kind == DatabaseKind::Server)
        m_server->setAddress(saved->server);
    else if (current.kind == DatabaseKind::Server)
        m_server->setAddress(current.server);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TConnectForm::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TConnectForm::~TConnectForm() = default;

void TConnectForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base class on every show, so the host field takes the focus each time.
    FormShow();
}

void TConnectForm::FormShow()
{
    m_server->focusFirst();
}

void TConnectForm::BtnOkClick()
{
    const std::optional<ServerAddress> address = m_server->address(m_messages);
    if (!address)
        return;
    const ServerCheck found = m_server->check(m_messages, *address);
    if (found.outcome == ServerCheck::Outcome::Empty) {
        // A till is moved to the shop's database, never to an empty one.
        m_messages.info(
                found.message()
                + QStringLiteral("请先用新店铺窗口或 vxr-initdb --server 在那里创建店铺。"));
        return;
    }
    // check has already reported any other failure and moved the focus.
    if (found.outcome != ServerCheck::Outcome::Ready)
        return;
    ConnectionSettings settings;
    settings.kind = DatabaseKind::Server;
    settings.server = *address;
    const bool saved = guarded(m_messages, [&] {
        // An empty password leaves the password file untouched. A typed one is stored under
        // found.used, the address the check actually connected with.
        if (!m_server->password().isEmpty())
            passwordfile::store(found.used, m_server->password());
        connectionfile::save(m_dataFolder, settings);
    });
    // If either write throws, the window stays open with what was typed; the password may already
    // be stored even when the settings file failed.
    if (!saved)
        return;
    m_messages.info(QStringLiteral("连接设置已保存，下次启动程序时使用服务器 %1。")
                            .arg(address->describe()));
    accept();
}

} // namespace vxr
