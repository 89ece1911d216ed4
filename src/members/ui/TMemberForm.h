#pragma once

#include "members/MemberRegister.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TMemberForm;
}

namespace vxr {

struct AppContext;
class PagedQueryModel;

// The member list: every member, newest first or by total spending, read a
// page at a time. The member of the current row can be edited and, by an
// administrator, deleted. The list exports to a spreadsheet in its order.
class TMemberForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TMemberForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TMemberForm() override;

    // Opens the member edit window for the member named in MyUserID.
    void setEditWindow(std::function<void()> openEditWindow);

public Q_SLOTS:
    // Loads the list in the chosen order; the first row becomes current.
    void RefreshMemberList();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void MemberFormOnShow();
    void CheckBox1Click();
    void BtnModifyClick();
    void BtnDeleteClick();
    void BtnCloseClick();
    void BtnExportClick();

    enum class Move { First, Prior, Next, Last };
    void navigate(Move move);
    void makeCurrent(int row);
    // The 序号 of the current row as text; empty when the list is empty.
    QString currentMemberId() const;
    void loadList();

    std::unique_ptr<Ui::TMemberForm> ui;
    AppContext &m_ctx;
    MemberRegister m_register;
    PagedQueryModel *m_list;
    std::function<void()> m_openEditWindow;
};

} // namespace vxr
