#pragma once

#include "members/MemberEntry.h"
#include "members/MemberRegister.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TModiMemberInfo;
}

namespace vxr {

struct AppContext;

// The member edit window: loads the member that MyUserID names at every
// opening and writes the changed fields back.
class TModiMemberInfo final : public QDialog
{
    Q_OBJECT
public:
    explicit TModiMemberInfo(AppContext &ctx, QWidget *parent = nullptr);
    ~TModiMemberInfo() override;

Q_SIGNALS:
    // A change was saved: the member list loads itself again.
    void memberSaved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ModiMemberInfoOnShow();
    void BtnOkClick();
    void BtnCancelClick();

    void fillLists(const QString &sex, const QDate &birthday);
    MemberEntry entry() const;
    QWidget *widgetOf(MemberField field) const;
    qint64 memberId() const;

    std::unique_ptr<Ui::TModiMemberInfo> ui;
    AppContext &m_ctx;
    MemberRegister m_register;
};

} // namespace vxr
