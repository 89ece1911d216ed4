/*
 * Runs the first start in a data folder that has no shop database, either as a new local shop file
 * or as a link to the shop's server. The constructor places a ServerFields widget above GroupBox1,
 * and KindClick moves the widgets whenever the radio choice changes. The OK button branches on
 * rbServer. createLocal checks the typing with typedShop, then creates the file. connectServer
 * checks the address and the server first, and asks for the administrator only when the server's
 * database is empty. Either path calls accept only after its work succeeds; Cancel calls reject.
 */
#include "TNewShopForm.h"

#include "ServerFields.h"
#include "data/ConnectionFile.h"
#include "data/InputChecks.h"
#include "data/Messages.h"
#include "data/NewShop.h"
#include "data/OperatorNames.h"
#include "data/PasswordFile.h"
#include "data/Refusal.h"
#include "ui_TNewShopForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Pictures.h"
#include "widgets/WindowFrames.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace vxr {

namespace {

// These two constants fix where the server fields sit, and KindClick stacks GroupBox1 and the
// buttons from the same numbers, so changing either one shifts the whole layout.
constexpr int ServerFieldsTop = 36;
constexpr int ServerFieldsHeight = 214;

} // namespace

TNewShopForm::TNewShopForm(Messages &messages, QString filePath, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TNewShopForm>()),
      m_messages(messages),
      m_filePath(std::move(filePath))
{
    ui->setupUi(this);
    m_server = new ServerFields(this);
    // The server fields take GroupBox1's x and width so the two line up in one column.
    m_server->setGeometry(ui->GroupBox1->x(), ServerFieldsTop, ui->GroupBox1->width(),
                          ServerFieldsHeight);
    // The server fields are placed in the tab chain between the two radio buttons' neighbours:
    // rbServer, then the server fields, then the administrator name.
    setTabOrder(ui->rbServer, m_server);
    setTabOrder(m_server, ui->edtAdminName);
    // Esc would end the program with the typed names lost; "退  出" says so plainly.
    applyKeyboardRules(this, false);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TNewShopForm::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TNewShopForm::BtnCancelClick);
    connect(ui->rbLocal, &QRadioButton::toggled, this, &TNewShopForm::KindClick);
    // The toggled signal fires only on a change, so the layout for the starting radio state is
    // made here once.
    KindClick();
}

TNewShopForm::~TNewShopForm() = default;

void TNewShopForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TNewShopForm::FormShow()
{
    ui->edtAdminName->setFocus();
}

void TNewShopForm::KindClick()
{
    // The server's fields take the upper part of the window; the administrator's
    // follow them, needed there only when the server's database is still empty.
    const bool server = ui->rbServer->isChecked();
    m_server->setVisible(server);
    // With the server chosen, the group box moves to 36 + 214 + 8 = 258, just under the fields;
    // for a local shop it takes their place at 36. If GroupBox1 is 150 high in server mode, the
    // buttons go to 258 + 150 + 12 = 420 and the window becomes 464 tall.
    const int top = server ? ServerFieldsTop + ServerFieldsHeight + 8 : ServerFieldsTop;
    ui->GroupBox1->move(ui->GroupBox1->x(), top);
    const int buttons = top + ui->GroupBox1->height() + 12;
    ui->BtnOk->move(ui->BtnOk->x(), buttons);
    ui->BtnCancel->move(ui->BtnCancel->x(), buttons);
    const QSize size(482, buttons + 44);
    fixWindowSize(this, size);
    // The side picture is kept 20 shorter than the window and redrawn for its new size, since the
    // window height changes with the choice.
    ui->Image1->resize(ui->Image1->width(), size.height() - 20);
    ui->Image1->setPixmap(pictures::sidePanel(ui->Image1->size()));
    if (server) {
        ui->lblFolder->setText(
                QStringLiteral("服务器上的数据库还是空的时，程序在那里创建新店铺。"));
        ui->lblAsk->setText(QStringLiteral("那时的第一个管理员和店名："));
        ui->BtnOk->setText(QStringLiteral("   连   接   "));
    } else {
        ui->lblFolder->setText(
                QStringLiteral("文件夹 %1 中还没有店铺数据库。")
                        .arg(QDir::toNativeSeparators(QFileInfo(m_filePath).absolutePath())));
        ui->lblAsk->setText(QStringLiteral("现在创建新店铺吗？请设置第一个管理员和店名："));
        ui->BtnOk->setText(QStringLiteral("   创   建   "));
    }
    // During construction the dialog is not yet visible, so FormShow puts the first focus on the
    // administrator name instead.
    if (server && isVisible())
        m_server->focusFirst();
}

// The checks run in a fixed order: name, password, repeated password, match, store name, then the
// store-name rule. The first one that fails shows its message, focuses its field and returns
// nullopt, so only one problem is reported at a time.
std::optional<NewShop> TNewShopForm::typedShop()
{
    // Cleaned as the sign-in cleans what is typed there, so the same typing signs in.
    const QString name = operatornames::cleaned(ui->edtAdminName->text());
    const QString password = cleanTyped(ui->edtPassword->text());
    const QString repeated = cleanTyped(ui->edtRepeat->text());
    if (name.isEmpty()) {
        m_messages.info(QStringLiteral("请输入操作员！"));
        ui->edtAdminName->setFocus();
        return std::nullopt;
    }
    if (password.isEmpty()) {
        m_messages.info(QStringLiteral("请输入密码！"));
        ui->edtPassword->setFocus();
        return std::nullopt;
    }
    if (repeated.isEmpty()) {
        m_messages.info(QStringLiteral("请重复输入密码！"));
        ui->edtRepeat->setFocus();
        return std::nullopt;
    }
    // On a mismatch the focus goes back to the first password field, not the repeat.
    if (password != repeated) {
        m_messages.info(QStringLiteral("两次输入密码不一样！"));
        ui->edtPassword->setFocus();
        return std::nullopt;
    }
    // The store the tills sell in; without it the consumption window has none.
    NewShop shop { name, password, ui->chkSample->isChecked(),
                   cleanTyped(ui->edtShopName->text()) };
    if (shop.storeName.isEmpty()) {
        m_messages.info(QStringLiteral("请输入店名！"));
        ui->edtShopName->setFocus();
        return std::nullopt;
    }
    // checkStoreName reports a rejected name by throwing Refusal, whose message is shown to the
    // operator.
    try {
        checkStoreName(shop);
    } catch (const Refusal &refusal) {
        m_messages.info(refusal.message());
        ui->edtShopName->setFocus();
        return std::nullopt;
    }
    return shop;
}

void TNewShopForm::BtnOkClick()
{
    if (ui->rbServer->isChecked())
        connectServer();
    else
        createLocal();
}

void TNewShopForm::createLocal()
{
    const std::optional<NewShop> shop = typedShop();
    if (!shop)
        return;
    // Hashing the passwords and writing the sample shop take a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor is restored right after guarded returns, whatever the result, before the result
    // is checked.
    const bool created = guarded(m_messages, [&] { createShopFile(m_filePath, *shop); });
    QGuiApplication::restoreOverrideCursor();
    if (!created)
        return;
    m_messages.info(QStringLiteral("新店铺已创建，请用操作员 %1 和刚才输入的密码登录。")
                            .arg(shop->adminName));
    accept();
}

void TNewShopForm::connectServer()
{
    const std::optional<ServerAddress> address = m_server->address(m_messages);
    if (!address)
        return;
    // Only a server that is ready or empty lets the connection go on; any other outcome stops here
    // with nothing written.
    const ServerCheck found = m_server->check(m_messages, *address);
    if (found.outcome != ServerCheck::Outcome::Ready
        && found.outcome != ServerCheck::Outcome::Empty)
        return;
    std::optional<NewShop> shop;
    // An administrator and store name are needed only to fill an empty database; a ready server is
    // just connected to.
    if (found.outcome == ServerCheck::Outcome::Empty) {
        shop = typedShop();
        if (!shop)
            return;
    }
    ConnectionSettings settings;
    settings.kind = DatabaseKind::Server;
    settings.server = *address;
    // The connection settings are saved in the folder that holds the shop file path.
    const QString folder = QFileInfo(m_filePath).absolutePath();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = guarded(m_messages, [&] {
        // libpq finds the password there from now on, this program's
        // connections included; it is written nowhere else.
        if (!m_server->password().isEmpty())
            passwordfile::store(found.used, m_server->password());
        // Inside the lambda the password is stored first, then the shop is made, then the settings
        // are saved. If a step throws, the steps after it do not run, so the settings file is
        // written only after the earlier steps succeeded.
        if (shop)
            createServerShop(settings, *shop);
        connectionfile::save(folder, settings);
    });
    QGuiApplication::restoreOverrideCursor();
    if (!done)
        return;
    if (shop)
        m_messages.info(
                QStringLiteral("已在服务器上创建新店铺，请用操作员 %1 和刚才输入的密码登录。")
                        .arg(shop->adminName));
    else
        m_messages.info(QStringLiteral("已连接到服务器 %1 上的店铺，以后启动时都使用它。")
                                .arg(address->describe()));
    accept();
}

void TNewShopForm::BtnCancelClick()
{
    reject();
}

} // namespace vxr
