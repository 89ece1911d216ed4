/*
 * Lets the signed-in operator change their own name and password. The three fields are cleaned and
 * checked in order: name, password, repeat, then that the two passwords match. Each failed check
 * stops and focuses a field. Operators.changeOwn then writes under guarded, and a success closes
 * the window and calls the endProgram callback. Cancel clears the passwords and calls
 * closeWorkWindows.
 */
#include "TModiPwdForm.h"

#include "admin/Operators.h"
#include "data/AppContext.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Refusal.h"
#include "ui_TModiPwdForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/Pictures.h"
#include "widgets/WindowFrames.h"

namespace vxr {

TModiPwdForm::TModiPwdForm(AppContext &context, std::function<void()> closeWorkWindows,
                           std::function<void()> endProgram, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TModiPwdForm>()),
      m_context(context),
      m_closeWorkWindows(std::move(closeWorkWindows)),
      m_endProgram(std::move(endProgram))
{
    ui->setupUi(this);
    fixWindowSize(this, QSize(417, 243));
    applyKeyboardRules(this, true);
    ui->Image1->setPixmap(pictures::sidePanel(ui->Image1->size()));
    connect(ui->BtnOk, &QPushButton::clicked, this, &TModiPwdForm::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TModiPwdForm::BtnCancelClick);
}

TModiPwdForm::~TModiPwdForm() = default;

void TModiPwdForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show event, spontaneous ones included, so the name is refilled and the focus
    // moved each time.
    FormShow();
}

void TModiPwdForm::FormShow()
{
    ui->Edit1->setText(m_context.login.MyAdminName);
    ui->Edit2->setFocus();
}

void TModiPwdForm::BtnOkClick()
{
    const QString name = cleanTyped(ui->Edit1->text());
    const QString password = cleanTyped(ui->Edit2->text());
    const QString repeated = cleanTyped(ui->Edit3->text());
    if (name.isEmpty()) {
        m_context.messages.info(QStringLiteral("请输入操作员！"));
        ui->Edit1->setFocus();
        return;
    }
    if (password.isEmpty()) {
        m_context.messages.info(QStringLiteral("请输入密码！"));
        ui->Edit2->setFocus();
        return;
    }
    if (repeated.isEmpty()) {
        m_context.messages.info(QStringLiteral("请重复输入密码！"));
        ui->Edit3->setFocus();
        return;
    }
    if (password != repeated) {
        m_context.messages.info(QStringLiteral("两次输入密码不一样！"));
        // On a mismatch the focus goes back to the first password field.
        ui->Edit2->setFocus();
        return;
    }

    const bool changed = guarded(m_context.messages, [&] {
        // A false result becomes a Refusal, so it takes the same path as a failed write, and
        // changed ends false.
        if (!Operators(m_context.db).changeOwn(m_context.login.adminId(), name, password)) {
            // The operator was removed while signed in: nothing to change.
            throw Refusal(QStringLiteral("当前操作员已不存在，密码未修改。"));
        }
    });
    if (!changed)
        return;

    m_context.messages.info(QStringLiteral("修改密码成功，需要重新登录！"));
    // The passwords are cleared before closing, so they are not kept in the hidden form.
    ui->Edit2->clear();
    ui->Edit3->clear();
    close();
    // Called after close, so the dialog is already shut when the program ends.
    m_endProgram();
}

void TModiPwdForm::BtnCancelClick()
{
    ui->Edit2->clear();
    ui->Edit3->clear();
    // Cancel does not close this dialog itself. It leaves that to closeWorkWindows.
    m_closeWorkWindows();
}

} // namespace vxr
