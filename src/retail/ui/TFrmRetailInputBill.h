#pragma once

#include "data/Members.h"
#include "retail/RetailBills.h"
#include "till/RetailPaymentRequest.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QKeyEvent;
class QModelIndex;
class QStyleOptionViewItem;

namespace Ui {
class TFrmRetailInputBill;
}

namespace vxr {

struct AppContext;
class PagedQueryModel;
class TFrmPayType;

// The till of the stock system: a bill for a member (by card) or a walk-in
// customer (by retail number), its goods entered by barcode, each line stored at
// once under the bill number, then paid through the retail payment dialog. The
// list and the totals always show the stored lines of the bill number shown.
// Created once and reused; every showing starts a new, empty bill.
class TFrmRetailInputBill final : public QDialog
{
    Q_OBJECT
public:
    // Opens the product search; the code chosen there comes back through the
    // callback, which looks it up as if it had been scanned.
    using ProductSearch = std::function<void(std::function<void(const QString &code)>)>;

    explicit TFrmRetailInputBill(AppContext &ctx, QWidget *parent = nullptr);
    ~TFrmRetailInputBill() override;

    // The payment dialog this window opens; a posted bill starts the next one here.
    void setPaymentDialog(TFrmPayType *dialog);
    // The product search behind "手工(&H)"; the button works once one is given.
    void setProductSearch(ProductSearch search);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void RB_CardNoClick();
    void RB_ClientRetailClick();
    void btnokClick();
    bool edt_CardNoKeyPress(QKeyEvent *event);
    bool edt_ProdTiaoKeyPress(QKeyEvent *event);
    void BtnScanCodeClick();
    void edt_PriceChange();
    void cb_DisCountChange();
    void edt_DisCountPriceChange();
    void btnJoinInClick();
    void btnDeletItemClick();
    void btnPayMoneyClick();
    void BtnCloseClick();
    void btnQueryClick();
    void DBGrid1DrawColumnCell(QStyleOptionViewItem &option, const QModelIndex &index) const;

    void ClearBill();
    void NewBillNo();
    QString GetJiFen(const QString &price);
    void FillDaoGouList();
    void FillStoreList();
    void ShowEmptyList();
    void SetListColumns();
    // The bill's stored lines in the list, and their totals.
    void ShowBill();
    // After a posted bill: the next bill, empty, for a member.
    void ClearStatus();
    void startNextBill();

    bool hasCustomer() const;
    // The barcode typed, trimmed; empty once the operator has been told so.
    QString barcodeTyped();
    void emptyMemberLabels();
    void resetProductFields(const QString &priceText);
    // A refused line: its field selected and focused.
    void backTo(LineField field);
    void selectFirst(QComboBox *list);
    // Sets the discount price from the price and the discount chosen.
    void discountPriceFromPrice();
    RetailPaymentRequest paymentRequest() const;

    std::unique_ptr<Ui::TFrmRetailInputBill> ui;
    AppContext &m_ctx;
    RetailBills m_bills;
    Members m_members;
    PagedQueryModel *m_lines;
    TFrmPayType *m_payment = nullptr;
    ProductSearch m_productSearch;
    std::optional<MemberCard> m_member;
    QDate m_billDate;
    BillTotals m_totals;
    // The barcode whose article the product fields show; 0 when none.
    qint64 m_scannedBarcodeId = 0;
};

} // namespace vxr
