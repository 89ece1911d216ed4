#pragma once

#include "sales/OrderBook.h"
#include "till/PaymentRequest.h"

#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

namespace vxr {

struct AppContext;

// What the two consumption windows (code scanning and manual entry) share: the
// loaded member and its block of labels, the member's open order in the grid
// with its totals, and the operations on them. Both windows give these controls
// the same names (Label16 … Label45, Label10 … Label12, DBGrid2, LabelMoneyAll,
// JifenAll, ComboBox4), and the panel finds them there.
class ConsumptionPanel
{
public:
    ConsumptionPanel(QWidget &window, AppContext &ctx);

    // The captions of the free member columns, each followed by "：".
    void setMemberCaptions();

    // A member counts as loaded while the card label shows a card.
    bool memberLoaded() const;
    QString cardShown() const;
    qint64 memberId() const { return m_memberId; }
    const QString &enteredCard() const { return m_enteredCard; }

    // Loads the member of the card (or mobile number) typed in UserCard as every
    // card entry does, empties the edit and lists the member's open order. An
    // empty card or one nobody has is refused with its message and the focus
    // back in the edit (emptied for an unknown card); the member shown before, if
    // any, stays, as it does when several members share the mobile number and
    // the operator chooses none of them. Raises DbError.
    bool loadMember();
    // Empties the member block; forgets the member ID and card when asked to.
    void clearMemberBlock();
    void forgetMember();

    // Lists the open order of a member (none for 0 or -1) with its totals; the
    // last line becomes current. Remembers whose lines the grid shows.
    void showOrder(qint64 memberId);
    // The loaded member's order again.
    void refreshOrder() { showOrder(m_memberId); }
    // Whether the grid lists any line of an open order.
    bool orderListed() const;
    // The OrderID of the grid's current line; 0 when the grid is empty.
    qint64 currentOrderId() const;

    // Deletes the current line and lists the order again.
    void deleteCurrentLine();
    // Deletes the loaded member's whole open order and lists it again (empty).
    void deleteMemberOrder();

    // The payment of the open order as shown: who pays, where, which lines, what
    // is due.
    PaymentRequest paymentRequest() const;

    OrderBook &orders() { return m_orders; }
    OrderLinesModel &lines() { return *m_lines; }

private:
    AppContext &m_ctx;
    OrderBook m_orders;
    OrderLinesModel *m_lines;
    QLineEdit *m_cardEdit;
    std::array<QLabel *, 15> m_memberLabels {};
    QLabel *m_captionLikeColor;
    QLabel *m_captionYaowei;
    QLabel *m_captionSize;
    QTableView *m_grid;
    QLabel *m_moneyAll;
    QLabel *m_pointsAll;
    QComboBox *m_store;
    qint64 m_memberId = 0;
    // The totals of the lines the grid lists, as the labels show them.
    OrderTotals m_totals;
    QString m_enteredCard;
    Money m_storedValue;
};

} // namespace vxr
