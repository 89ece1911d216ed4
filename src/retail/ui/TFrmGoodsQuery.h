#pragma once

#include "retail/GoodsSearch.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFrmGoodsQuery;
}

namespace vxr {

struct AppContext;
class PagedQueryModel;

// The product search: finds products by part of the name, category and brand in
// the sales mode's own tables, and hands the chosen code to the window that
// opened it, which looks it up as if it had been scanned. Created once and
// reused; every showing starts with the whole list and no filter.
class TFrmGoodsQuery final : public QDialog
{
    Q_OBJECT
public:
    // Receives the chosen code and runs the caller's lookup of it.
    using HandBack = std::function<void(const QString &code)>;

    explicit TFrmGoodsQuery(AppContext &ctx, QWidget *parent = nullptr);
    ~TFrmGoodsQuery() override;

    // Shows the search modally. A product picked there goes to handBack, and the
    // window closes once the caller's lookup has finished.
    void search(HandBack handBack);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void edt_ProCardChange();
    void cb_ProSortChange();
    void cb_ProBrandChange();
    void DBGrid1DblClick();

    void ReadSaleMode();
    void FillSortList();
    void FillBrandList();
    void ShowAllGoods();
    void SetGridColumns();
    void ClearFilters();
    void RunSearch(GoodsSearch::NameMatch match);

    std::unique_ptr<Ui::TFrmGoodsQuery> ui;
    AppContext &m_ctx;
    GoodsSearch m_search;
    PagedQueryModel *m_model;
    QString m_saleMode;
    HandBack m_handBack;
};

} // namespace vxr
