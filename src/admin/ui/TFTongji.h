#pragma once

#include "till/Tenders.h"

#include <QDate>
#include <QDialog>

#include <memory>

namespace Ui {
class TFTongji;
}

namespace vxr {

struct AppContext;
class PagedQueryModel;

// Sales statistics: the totals and the sale lines of a range of days. Opens on
// today's figures; created for each use and destroyed when it closes. Beside
// the lines, the returns, the takings by tender and a chart of the counted
// range; the lines and totals export to a spreadsheet.
class TFTongji final : public QDialog
{
    Q_OBJECT
public:
    explicit TFTongji(AppContext &ctx, QWidget *parent = nullptr);
    ~TFTongji() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void MyTongji();
    void BtnExportClick();
    void BtnSaveChartClick();
    void ChartKindChange();
    void TabViewsChange();
    // What each tender took for the range's sales and paid back for its returns.
    void showTenders(const QList<TenderTakings> &byTender);

    // Draws the chart of the counted range when its page shows; otherwise it
    // is drawn when the page is opened.
    void refreshChart();

    std::unique_ptr<Ui::TFTongji> ui;
    AppContext &m_ctx;
    PagedQueryModel *m_lines;
    // The range the figures and lines on show were counted for.
    QDate m_from, m_to;
    bool m_counted = false;
    bool m_chartStale = true;
};

} // namespace vxr
