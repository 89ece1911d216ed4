#pragma once

#include "retail/GoodsSearch.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;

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

    // Opens the hang tags of the products, the one at current chosen.
    using TagPrinting =
            std::function<void(QWidget *parent, const QList<TagProduct> &products, int current)>;

    explicit TFrmGoodsQuery(AppContext &ctx, QWidget *parent = nullptr);
    ~TFrmGoodsQuery() override;

    // Without it the window offers no tags.
    void setTagPrinting(TagPrinting printing);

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
    // The tags of the listed products, the current row chosen: from the grid's
    // menu (right button) or Ctrl+P.
    void PrintTags();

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
    TagPrinting m_tagPrinting;
    QAction *m_printTags;
};

} // namespace vxr
