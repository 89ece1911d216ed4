#include "TLoginForm.h"

#include "TMain.h"
#include "admin/Operators.h"
#include "app/WindowRegistry.h"
#include "data/AppContext.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopSettings.h"
#include "ui_TLoginForm.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace vxr {

TLoginForm::TLoginForm(WindowRegistry &registry, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TLoginForm>())
    , m_registry(registry)
{
    ui->setupUi(this);
    setFixedSize(566, 341);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TLoginForm::BtnOkClick);
    connect(ui->BtnExit, &QPushButton::clicked, this, &TLoginForm::BtnExitClick);
}

TLoginForm::~TLoginForm() = default;

void TLoginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoginFormOnShow();
}

void TLoginForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}

void TLoginForm::keyPressEvent(QKeyEvent *event)
{
    // Escape would only hide the window and leave nothing on screen; the way out
    // of the program is "退  出".
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TLoginForm::LoginFormOnShow()
{
    AppContext &ctx = m_registry.context();
    ctx.login.MyDianMianID = QStringLiteral("0");
    try {
        ctx.db.close();
        ctx.db.open();
        loadShopSettings(ctx.db, ctx.settings);
    } catch (const DbError &) {
        ctx.messages.info(texts::ConnectionError);
        m_registry.endProgram(0);
        return;
    }
    setWindowTitle(texts::ProductTitle);
    ui->Label1->setText(texts::ProductTitle);
    ui->edtUserName->setFocus();
}

void TLoginForm::BtnOkClick()
{
    AppContext &ctx = m_registry.context();
    const QString name = cleanTyped(ui->edtUserName->text());
    const QString password = cleanTyped(ui->edtUserPWD->text());
    if (name.isEmpty()) {
        ctx.messages.info(QStringLiteral("操作员不能为空！"));
        ui->edtUserName->setFocus();
        return;
    }
    if (password.isEmpty()) {
        ctx.messages.info(QStringLiteral("密码不能为空！"));
        ui->edtUserPWD->setFocus();
        return;
    }

    std::optional<SignedInOperator> op;
    try {
        op = Operators(ctx.db).signIn(name, password);
    } catch (const DbError &e) {
        ctx.messages.info(e.message());
        return;
    }
    if (!op) {
        ctx.messages.info(QStringLiteral("操作员或密码输入不正确，请重试！"));
        ui->edtUserName->clear();
        ui->edtUserPWD->clear();
        ui->edtUserName->setFocus();
        return;
    }

    // The name as typed: the password change offers it back unchanged.
    ctx.login.MyAdminName = ui->edtUserName->text();
    ctx.login.MyAdminID = op->id;
    ctx.login.MyAdminGroup = op->group;
    ui->edtUserName->clear();
    ui->edtUserPWD->clear();
    ui->edtUserName->setFocus();
    hide();
    TMain &main = m_registry.mainWindow();
    main.move(main.x(), 0);
    main.show();
}

void TLoginForm::BtnExitClick()
{
    hide();
    m_registry.endProgram(0);
}

void TLoginForm::FormClose()
{
    // Closing the sign-in window leaves nothing to work with: end the program
    // just as "退  出" does.
    BtnExitClick();
}

} // namespace vxr
