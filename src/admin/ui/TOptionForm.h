#pragma once

#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class TOptionForm;
}

namespace vxr {

struct AppContext;
class ListTableModel;
class ListNavigator;

// The settings window of the administrators: the shop's lists (operators, shop
// assistants, stores, brands, categories, discounts, tenders) edited in place, the points
// rules, editing rights and sales mode, and the receipt settings. Lives for the
// whole run and keeps its page between openings; every opening reloads it.
class TOptionForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TOptionForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TOptionForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OptoinFormOnShow();
    void TabSheet6Show();
    void CheckBox2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    // This till's tag printer, tag size and drawer, kept in its own file.
    void ShowTillPrinters();
    bool SaveTillPrinters();

    std::unique_ptr<Ui::TOptionForm> ui;
    AppContext &m_ctx;
    // In the order the opening loads them: assistants, stores, brands,
    // categories, discounts, operators, then the tenders.
    std::array<ListTableModel *, 7> m_lists {};
};

} // namespace vxr
