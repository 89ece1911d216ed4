#pragma once

#include "ItemEntryBehaviour.h"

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
// (and runs its close handler) while hidden. A skin of the item entry with
// brand and category chosen from its lists.
class TSaleForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TSaleForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TSaleForm() override;

    // The payment dialog this window opens.
    void setPaymentDialog(TPayType_Frm *dialog) { m_entry->setPaymentDialog(dialog); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BitBtn1Click();
    void BitBtn7Click();
    void BitBtn4Click();
    void BitBtn3Click();
    void BitBtn6Click();
    void BitBtn5Click();

    std::unique_ptr<Ui::TSaleForm> ui;
    ItemEntryBehaviour *m_entry;
};

} // namespace vxr
