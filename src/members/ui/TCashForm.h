#pragma once

#include "members/Redemption.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ui {
class TCashForm;
}

namespace vxr {

struct AppContext;
class CashDrawer;
class PagedQueryModel;

// Points redemption: a member with more points than the shop's threshold
// exchanges points for goods, adding cash for the rest of their value.
class TCashForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TCashForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TCashForm() override;

    // Opened once after a redemption that took cash; none: no drawer.
    void setCashDrawer(CashDrawer *drawer) { m_drawer = drawer; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SashFormOnshow();
    void Edit1OnEnter();
    void BtnMemberClick();
    void Edit2OnEnter();
    void Edit5Enter();
    void BtnOkClick();

    void ClearUserLabels();
    void ShowCashGrid(qint64 memberId);
    void setEntryEnabled(bool enabled);
    RedemptionEntry entry() const;
    void focusOn(RedemptionField field);

    std::unique_ptr<Ui::TCashForm> ui;
    AppContext &m_ctx;
    Redemption m_redemption;
    PagedQueryModel *m_history;
    CashDrawer *m_drawer = nullptr;
    // The admitted member, until the next one is admitted.
    qint64 m_memberId = 0;
    // The redemption being tried, kept while the same one is tried again, so
    // that one whose answer was lost is not made twice.
    struct Attempt
    {
        qint64 memberId = 0;
        QStringList entry;
        PostingMark mark;
    };
    std::optional<Attempt> m_attempt;
};

} // namespace vxr
