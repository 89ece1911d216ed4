#pragma once

#include "ConsumptionPanel.h"
#include "sales/ItemEntry.h"

#include <QObject>

#include <memory>

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;

namespace vxr {

struct AppContext;
class TPayType_Frm;

// What one consumption window does differently from the other.
struct ItemEntryPolicy
{
    // Where an item's brand and category come from: the scanned product
    // (read-only edits edtMark and Edit2, emptied with the product; a missing
    // brand sends the operator to the code field Edit1) or the window's two
    // lists (ComboBox1 and ComboBox2, filled on show, keeping their choice).
    BrandSource brandSource = BrandSource::Scanned;
    // The stores offered are the till's own (the store of the login), and a
    // till without one is told so; otherwise every store on show.
    bool tillsOwnStore = false;
    // Away from the card edit Enter adds the item; otherwise it presses only
    // the focused button.
    bool enterAddsItem = false;
};

// The buttons of a consumption window that the item entry works with; each
// window names its own.
struct ItemEntryButtons
{
    QPushButton *loadMember; // the default button while the card edit has the focus
    QPushButton *addItem;
    QPushButton *pay; // the focus rests there after each item
};

// What a consumption window does with the controls only it has.
class ItemEntrySkin
{
public:
    // A new item starts (on show, after an item was added, after the payment
    // dialog): the window empties its own item fields.
    virtual void newItem() = 0;

protected:
    ~ItemEntrySkin() = default;
};

// The item entry both consumption windows share, on the controls their forms
// name alike (UserCard, EditProName, EditProPrice, ComboBox5, EditProSalePrice,
// EditProJIfen, EditProShuliang, EditOrderOther, ComboBox3, ComboBox4 and the
// member block and order grid of ConsumptionPanel): the lists, the member by
// card, the sale price and points following the list price, the fifteen checks
// of an added item, giving up, paying and closing. The behaviour gives the
// window its frame; each window gives the behaviour its buttons, its policy and
// its skin, and calls these from its own named handlers.
class ItemEntryBehaviour final : public QObject
{
    Q_OBJECT
public:
    // No skin: the window has no item fields of its own.
    ItemEntryBehaviour(QDialog &window, AppContext &ctx, ItemEntryPolicy policy,
                       ItemEntrySkin *skin, ItemEntryButtons buttons);
    ~ItemEntryBehaviour() override;

    // The payment dialog opened by pay().
    void setPaymentDialog(TPayType_Frm *dialog) { m_payment = dialog; }

    ConsumptionPanel &panel() { return *m_panel; }
    // The discount the shop marks as its default, as listed on the last show.
    int defaultDiscount() const { return m_defaultDiscount; }

    // The window shows: no member, an empty order, the lists filled afresh.
    void FormOnShow();
    // The window closes: the totals and item fields go, and the loaded member's
    // open order is deleted.
    void SaleFormOnClose();
    // Loads the member of the card typed; true when one is shown. A till whose
    // own store is gone is told so and the window closes.
    bool loadMember();
    // The sale price from the list price and the discount; false when the
    // discount could not be read (its message shown).
    bool EditProPriceChange();
    void ProSalePriceOnChange();
    // Adds the item as typed to the member's open order; true when it was added
    // and the item fields are empty for the next one.
    bool addItem();
    void deleteLine();
    // Gives up the loaded member's purchase; true when there was one.
    bool giveUp();

    enum class Payment { NotOpened, EmptyOrder, Closed };
    // Opens the payment dialog over the open order, then clears the window.
    Payment pay();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UserCardOnEnter();
    void UserCardOnExit();
    void ProNameOnEnter();
    void awayFromCard();
    void ClearAfterPayment();
    void fillLists();
    QString brand() const;
    QString category() const;
    QWidget *widgetOf(LineField field) const;
    // The totals and the hidden received amount and change back to nothing.
    void resetTotals();

    QDialog &m_window;
    AppContext &m_ctx;
    ItemEntryPolicy m_policy;
    ItemEntrySkin *m_skin;
    ItemEntryButtons m_buttons;
    std::unique_ptr<ConsumptionPanel> m_panel;
    QLineEdit *m_card;
    // Scanned: the code field and the product's brand and category; chosen: the lists.
    QLineEdit *m_code = nullptr;
    QLineEdit *m_brandShown = nullptr;
    QLineEdit *m_categoryShown = nullptr;
    QComboBox *m_brandList = nullptr;
    QComboBox *m_categoryList = nullptr;
    QComboBox *m_assistant;
    QComboBox *m_store;
    QComboBox *m_discount;
    QLineEdit *m_name;
    QLineEdit *m_price;
    QLineEdit *m_salePrice;
    QLineEdit *m_points;
    QLineEdit *m_quantity;
    QLineEdit *m_memo;
    QLineEdit *m_received;
    QLabel *m_moneyAll;
    QLabel *m_change;
    QLabel *m_pointsAll;
    TPayType_Frm *m_payment = nullptr;
    int m_defaultDiscount = -1;
};

} // namespace vxr
