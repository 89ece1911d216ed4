#pragma once

#include "ItemEntryBehaviour.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TSale3Form;
}

namespace vxr {

struct AppContext;
class TPayType_Frm;

// The consumption window of code-scanning mode: a member's card, products looked
// up by code, each added at once to the member's open order, then paid through
// the payment dialog. Created once and reused; every showing starts afresh. A
// skin of the item entry: the code, the scanned product's brand and category,
// the product search and the hidden received amount are its own.
class TSale3Form final : public QDialog, private ItemEntrySkin
{
    Q_OBJECT
public:
    // Opens the product search; the code chosen there comes back through the
    // callback, which looks it up as if it had been scanned.
    using ProductSearch = std::function<void(std::function<void(const QString &code)>)>;

    explicit TSale3Form(AppContext &ctx, QWidget *parent = nullptr);
    ~TSale3Form() override;

    // The payment dialog this window opens; its posted sales reset this window.
    void setPaymentDialog(TPayType_Frm *dialog);
    // The product search behind "手工"; the button works once one is given.
    void setProductSearch(ProductSearch search);

    // The card as entered for the member loaded, for the receipt.
    const QString &enteredCard() const { return m_entry->panel().enteredCard(); }

public Q_SLOTS:
    // Resets the member and product fields and the lists after a posted sale.
    void ClearStatus();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormOnShow();
    void SaleFormOnClose();
    void BtnOkClick();
    void BtnCancelClick();
    void Edit1Enter();
    void Edit1Exit();
    void BitBtn8Click();
    void btnQueryHandClick();
    void BtnJoinBuyClick();
    void BtnCancelBuyClick();
    void BtnDeleteItemClick();
    void BtnPayMoneyClick();
    void MoneyOnChange();

    // The code and the whole scanned product go with every new item.
    void newItem() override;
    void clearProductFields();

    std::unique_ptr<Ui::TSale3Form> ui;
    AppContext &m_ctx;
    ItemEntryBehaviour *m_entry;
    TPayType_Frm *m_payment = nullptr;
    ProductSearch m_productSearch;
};

} // namespace vxr
