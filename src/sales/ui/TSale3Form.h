#pragma once

#include "data/Money.h"
#include "sales/OrderBook.h"

#include <QDialog>
#include <memory>

class QKeyEvent;

namespace Ui {
class TSale3Form;
}

namespace vxr {

struct AppContext;
class TPayType_Frm;

// The consumption window of code-scanning mode: a member's card, products looked
// up by code, each added at once to the member's open order, then paid through
// the payment dialog. Created once and reused; every showing starts afresh.
class TSale3Form final : public QDialog
{
    Q_OBJECT
public:
    explicit TSale3Form(AppContext &ctx, QWidget *parent = nullptr);
    ~TSale3Form() override;

    // The payment dialog this window opens; its posted sales reset this window.
    void setPaymentDialog(TPayType_Frm *dialog);

    qint64 memberId() const { return m_memberId; }
    // The card as entered for the member loaded, for the receipt.
    const QString &enteredCard() const { return m_enteredCard; }

public Q_SLOTS:
    // Resets the member and product fields and the lists after a posted sale.
    void ClearStatus();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormOnShow();
    void SaleFormOnClose();
    void UserCardOnEnter();
    void UserCardOnExit();
    void BtnOkClick();
    void BtnCancelClick();
    void Edit1Enter();
    void Edit1Exit();
    void BitBtn8Click();
    bool EditProPriceChange();
    void ProSalePriceOnChange();
    void ProNameOnEnter();
    void BtnJoinBuyClick();
    void BtnCancelBuyClick();
    void BtnDeleteItemClick();
    void BtnPayMoneyClick();
    void MoneyOnChange();

    void RefreshOrderGrid();
    void ClearAfterPayment();
    // Shows the open order of a member (none for -1) and its totals.
    void showOrder(qint64 memberId);
    void clearMemberLabels();
    void fillStores(const QList<StoreChoice> &stores);
    // The first failed check shows its message and takes the focus there.
    bool refuse(const QString &message, QWidget *focus);
    std::optional<Money> numberOf(const QString &text);

    std::unique_ptr<Ui::TSale3Form> ui;
    AppContext &m_ctx;
    OrderBook m_orders;
    OrderLinesModel *m_lines;
    TPayType_Frm *m_payment = nullptr;
    qint64 m_memberId = 0;
    QString m_enteredCard;
    qint64 m_lineQueryMember = 0; // the member the line query lists
    Money m_storedValue;
};

} // namespace vxr
