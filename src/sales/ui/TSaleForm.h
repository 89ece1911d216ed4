#pragma once

#include "ConsumptionPanel.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TSaleForm;
}

namespace vxr {

struct AppContext;
class TPayType_Frm;

// The consumption window of shops without a catalogue: a member's card, then
// each item typed by hand with its brand, category, assistant and store chosen
// from lists, added at once to the member's open order and paid through the
// payment dialog. Created once and reused; a work window, so it is also closed
// (and runs its close handler) while hidden.
class TSaleForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TSaleForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TSaleForm() override;

    // The payment dialog this window opens.
    void setPaymentDialog(TPayType_Frm *dialog) { m_payment = dialog; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormOnShow();
    void SaleFormOnClose();
    void UserCardOnEnter();
    void UserCardOnExit();
    void ProNameOnEnter();
    void BitBtn1Click();
    void BitBtn7Click();
    void BitBtn4Click();
    void BitBtn3Click();
    void BitBtn6Click();
    void BitBtn5Click();
    void EditProPriceChange();
    void ProSalePriceOnChange();

    void ClearAfterPayment();
    void fillLists();
    QWidget *widgetOf(LineField field) const;

    std::unique_ptr<Ui::TSaleForm> ui;
    AppContext &m_ctx;
    std::unique_ptr<ConsumptionPanel> m_panel;
    TPayType_Frm *m_payment = nullptr;
};

} // namespace vxr
