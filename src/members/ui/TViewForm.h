#pragma once

#include "members/MemberRegister.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TViewForm;
}

namespace vxr {

struct AppContext;
struct MemberCard;
class PagedQueryModel;

// The member query: members found by card or by part of the name, with the
// member's data, sales (newest first), the ledger of the member's stored value
// and points beside them, and the lines of one sale. Only reads.
class TViewForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TViewForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TViewForm() override;

    // What 退货 and 重印小票 do with the sale selected in the sales grid; the
    // buttons are hidden while nobody takes them on.
    using SaleAction = std::function<void(qint64 saleId)>;
    void setReturnHandler(SaleAction handler);
    void setReprintHandler(SaleAction handler);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ViewFormOnShow();
    void Edit1OnEnter();
    void Edit2OnEnter();
    void BitBtn3Click();
    void BitBtn4Click();
    void DBGrid1OnCellClick();
    void DBGrid3OnCellClick();
    void BtnReturnClick();
    void BtnReprintClick();
    // The sale selected in the sales grid; 0 (and the operator told) when none.
    qint64 selectedSale();

    enum class By { Name, Id };
    void ClearQueryLabels();
    // Shows the newest member whose name contains the value, or the member of
    // the ID; returns its User_ID, 0 (labels left as they were) when none matches.
    qint64 ShowMember(By by, const QVariant &value);
    void ShowMemberList(By by, const QVariant &value);
    qint64 ShowMemberSales(qint64 memberId);
    void ShowSaleLines(qint64 saleId);
    void ShowMemberLedger(qint64 memberId);

    void showLabels(const MemberCard &member);
    // The 序号 of a grid's current row, 0 when the grid is empty.
    static qint64 currentNumber(const PagedQueryModel &model, const QModelIndex &current);

    std::unique_ptr<Ui::TViewForm> ui;
    AppContext &m_ctx;
    MemberRegister m_register;
    PagedQueryModel *m_members;
    PagedQueryModel *m_sales;
    PagedQueryModel *m_lines;
    PagedQueryModel *m_ledger;
    SaleAction m_returnHandler, m_reprintHandler;
    qint64 m_shownMember = 0; // whose sales and ledger the grids show
};

} // namespace vxr
