#pragma once

#include "members/TopUp.h"

#include <QDialog>

#include <memory>
#include <optional>

class QKeyEvent;

namespace Ui {
class TAddMoney_Frm;
}

namespace vxr {

struct AppContext;
class CashDrawer;
class PagedQueryModel;

// Stored-value top-up: a card is looked up, an amount typed and added to the
// member's stored value. Waits for a card, or holds a member loaded.
class TAddMoney_Frm final : public QDialog
{
    Q_OBJECT
public:
    explicit TAddMoney_Frm(AppContext &ctx, QWidget *parent = nullptr);
    ~TAddMoney_Frm() override;

    // Opened after a top-up paid in cash; none: no drawer.
    void setCashDrawer(CashDrawer *drawer) { m_drawer = drawer; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    bool edt_CardNoKeyPress(QKeyEvent *event);
    void BtnCardClick();
    bool edt_AddMoneyKeyPress(QKeyEvent *event);
    bool cb_PayTypeKeyPress(QKeyEvent *event);
    bool edt_PayRefKeyPress(QKeyEvent *event);
    void edt_AddMoneyExit();
    void BtnOkClick();
    void BtnCancelClick();

    void ClearStatus();
    void ShowGrid();
    void setCardFieldGrey(bool grey);
    // The money is handed over as the list offers: cash first, then the shop's
    // other tenders on show. Every top-up starts with cash.
    void LoadPayTypes();
    void setPaymentEnabled(bool enabled);

    std::unique_ptr<Ui::TAddMoney_Frm> ui;
    AppContext &m_ctx;
    TopUp m_topUp;
    PagedQueryModel *m_grid;
    qint64 m_memberId = 0;
    QList<Tender> m_payTypes;
    // The top-up being tried, kept while the same member and amount are tried
    // again, so that one whose answer was lost is not added twice.
    struct Attempt
    {
        qint64 memberId = 0;
        QString amount;
        PostingMark mark;
    };
    std::optional<Attempt> m_attempt;
    CashDrawer *m_drawer = nullptr;
};

} // namespace vxr
