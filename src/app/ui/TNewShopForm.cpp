#include "TNewShopForm.h"

#include "data/InputChecks.h"
#include "data/Messages.h"
#include "data/NewShop.h"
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

TNewShopForm::TNewShopForm(Messages &messages, QString filePath, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TNewShopForm>()),
      m_messages(messages),
      m_filePath(std::move(filePath))
{
    ui->setupUi(this);
    fixWindowSize(this, QSize(482, 313));
    // Esc would end the program with the typed names lost; "退  出" says so plainly.
    applyKeyboardRules(this, false);
    ui->Image1->setPixmap(pictures::sidePanel(ui->Image1->size()));
    ui->lblFolder->setText(
            QStringLiteral("文件夹 %1 中还没有店铺数据库。")
                    .arg(QDir::toNativeSeparators(QFileInfo(m_filePath).absolutePath())));
    connect(ui->BtnOk, &QPushButton::clicked, this, &TNewShopForm::BtnOkClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &TNewShopForm::BtnCancelClick);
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

void TNewShopForm::BtnOkClick()
{
    // Cleaned as the sign-in cleans what is typed there, so the same typing signs in.
    const QString name = cleanTyped(ui->edtAdminName->text());
    const QString password = cleanTyped(ui->edtPassword->text());
    const QString repeated = cleanTyped(ui->edtRepeat->text());
    if (name.isEmpty()) {
        m_messages.info(QStringLiteral("请输入操作员！"));
        ui->edtAdminName->setFocus();
        return;
    }
    if (password.isEmpty()) {
        m_messages.info(QStringLiteral("请输入密码！"));
        ui->edtPassword->setFocus();
        return;
    }
    if (repeated.isEmpty()) {
        m_messages.info(QStringLiteral("请重复输入密码！"));
        ui->edtRepeat->setFocus();
        return;
    }
    if (password != repeated) {
        m_messages.info(QStringLiteral("两次输入密码不一样！"));
        ui->edtPassword->setFocus();
        return;
    }

    const NewShop shop { name, password, ui->chkSample->isChecked() };
    // Hashing the passwords and writing the sample shop take a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool created = guarded(m_messages, [&] { createShopFile(m_filePath, shop); });
    QGuiApplication::restoreOverrideCursor();
    if (!created)
        return;
    m_messages.info(QStringLiteral("新店铺已创建，请用操作员 %1 和刚才输入的密码登录。").arg(name));
    accept();
}

void TNewShopForm::BtnCancelClick()
{
    reject();
}

} // namespace vxr
