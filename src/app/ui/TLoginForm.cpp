#include "TLoginForm.h"

#include "admin/Operators.h"
#include "data/Actor.h"
#include "data/AppContext.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/OperatorNames.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "ui_TLoginForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QCloseEvent>

namespace vxr {

TLoginForm::TLoginForm(AppContext &context, EndProgram endProgram, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TLoginForm>()),
      m_context(context),
      m_endProgram(std::move(endProgram))
{
    ui->setupUi(this);
    fixWindowSize(this, QSize(566, 341));
    // Esc would only hide the window and leave nothing on screen; the way out of
    // the program is "退  出".
    applyKeyboardRules(this, false);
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

void TLoginForm::LoginFormOnShow()
{
    AppContext &ctx = m_context;
    ctx.login.MyDianMianID = QStringLiteral("0");
    try {
        ctx.db.close();
        ctx.db.open();
        loadShopSettings(ctx.db, ctx.settings);
        // The hint names the default operator only while it signs in; a shop
        // made with its own first administrator, or one that changed the
        // password, shows nothing there.
        ui->Label6->setVisible(Operators(ctx.db).defaultOperatorStands());
    } catch (const DbError &e) {
        // The error number the shop quotes on the telephone; why, for whoever helps.
        ctx.messages.infoWithDetail(
                texts::ConnectionError,
                e.detail().isEmpty() ? e.message() : e.message() + QLatin1Char('\n') + e.detail());
        m_endProgram(0);
        return;
    }
    setWindowTitle(texts::ProductTitle);
    ui->Label1->setText(texts::ProductTitle);
    ui->edtUserName->setFocus();
}

void TLoginForm::BtnOkClick()
{
    AppContext &ctx = m_context;
    const QString name = operatornames::cleaned(ui->edtUserName->text());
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
    const QString till = Actor::thisTill();
    if (!guarded(ctx.messages,
                 [&] { op = Operators(ctx.db).signInAt(name, password, ctx.clock, till); })) {
        // A locked name: the password typed is not kept for the next try.
        ui->edtUserPWD->clear();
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
    ctx.db.setActor(Actor { op->id.toLongLong(), name, till, &ctx.clock });
    ui->edtUserName->clear();
    ui->edtUserPWD->clear();
    ui->edtUserName->setFocus();
    hide();
    Q_EMIT signedIn();
}

void TLoginForm::BtnExitClick()
{
    hide();
    m_endProgram(0);
}

void TLoginForm::FormClose()
{
    // Closing the sign-in window leaves nothing to work with: end the program
    // just as "退  出" does.
    BtnExitClick();
}

} // namespace vxr
