/*
 * Shows the sales of a range of days picked with two date pickers: totals, returns, takings per
 * tender, a paged grid of sale lines, and a chart on its own tab. MyTongji reads everything inside
 * one guarded call. Only when every read succeeds does it record the range in m_from and m_to, set
 * m_counted and mark the chart stale. Export and chart saving use that recorded range, not the
 * pickers, and do nothing before a first successful count. The chart is drawn lazily: refreshChart
 * draws only when there is a count, the chart is stale and its tab is current. A new count or
 * chart kind made while another tab shows is therefore drawn when the chart tab opens.
 */
#include "TFTongji.h"

#include "admin/Statistics.h"
#include "admin/StatisticsSheet.h"
#include "admin/ui/SalesCharts.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/Messages.h"
#include "data/PagedQueryModel.h"
#include "export/ui/ExportRun.h"
#include "ui_TFTongji.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QChart>
#include <QDir>
#include <QHeaderView>
#include <QSaveFile>
#include <QShowEvent>
#include <QTableWidgetItem>

namespace vxr {

namespace {

// Pixel widths for DBGrid1's first eight columns, applied after each count.
const int kColumnWidths[] = { 80, 100, 200, 90, 50, 100, 80, 120 };

// Same order as the entries the constructor adds to ChartKind, so the combo index picks the kind.
const SalesChartKind kChartKinds[] = { SalesChartKind::TakingsPerDay, SalesChartKind::TopProducts,
                                       SalesChartKind::TopBrands, SalesChartKind::ByAssistant };

QString dayText(const QDate &day)
{
    // Digits only, for use in the export and picture file names.
    return day.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

TFTongji::TFTongji(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TFTongji>()),
      m_ctx(ctx),
      m_lines(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TFTongji"));
    fixWindowSize(this, QSize(898, 628));
    // The window closes by its buttons and close box only.
    applyKeyboardRules(this, false);
    ui->DBGrid1->setModel(m_lines);
    // DBGrid2 is a plain table widget that showTenders fills item by item, not through a model.
    ui->DBGrid2->setColumnCount(4);
    ui->DBGrid2->setHorizontalHeaderLabels({ QStringLiteral("支付方式"), QStringLiteral("销售收款"),
                                             QStringLiteral("退款"), QStringLiteral("净收款") });
    ui->DBGrid2->verticalHeader()->hide();
    ui->DBGrid1->verticalHeader()->hide();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFTongji::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFTongji::BitBtn2Click);

    for (SalesChartKind kind : kChartKinds)
        ui->ChartKind->addItem(salesChartCaption(kind));
    ui->ChartView->setRenderHint(QPainter::Antialiasing);
    connect(ui->BtnExport, &QPushButton::clicked, this, &TFTongji::BtnExportClick);
    connect(ui->BtnSaveChart, &QPushButton::clicked, this, &TFTongji::BtnSaveChartClick);
    connect(ui->ChartKind, &QComboBox::currentIndexChanged, this, &TFTongji::ChartKindChange);
    connect(ui->TabViews, &QTabWidget::currentChanged, this, &TFTongji::TabViewsChange);
}

TFTongji::~TFTongji() = default;

void TFTongji::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFTongji::FormShow()
{
    const QDate today = m_ctx.clock.now().date();
    // Both pickers start on the context clock's date, so the first count covers one day.
    ui->DateTimePicker1->setDate(today);
    ui->DateTimePicker2->setDate(today);
    MyTongji();
}

void TFTongji::BitBtn1Click()
{
    MyTongji();
}

void TFTongji::BitBtn2Click()
{
    close();
}

void TFTongji::MyTongji()
{
    const QDate from = ui->DateTimePicker1->date();
    const QDate to = ui->DateTimePicker2->date();
    // Everything is read before anything is shown: a failure leaves the
    // figures and the lines as they were.
    guarded(m_ctx.messages, [&] {
        const Statistics statistics(m_ctx.db);
        const SalesTotals totals = statistics.totals(from, to);
        const ReturnTotals returns = statistics.returns(from, to);
        const QList<TenderTakings> byTender = statistics.takingsByTender(from, to);
        statistics.showLines(*m_lines, from, to);
        ui->Label5->setText(totals.amount);
        ui->Label6->setText(totals.points);
        ui->Label9->setText(totals.sales);
        ui->Label10->setText(totals.pieces);
        // Returns are shown beside the sales; the totals above stay those of the sales.
        ui->lblReturns->setText(QString::number(returns.returns));
        ui->lblReturnAmount->setText(returns.amount.toFixed2());
        ui->lblNetAmount->setText(returns.net.toFixed2());
        showTenders(byTender);
        for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
            ui->DBGrid1->setColumnWidth(c, kColumnWidths[c]);
        // The range is recorded only after every read above has succeeded.
        m_from = from;
        m_to = to;
        m_counted = true;
        m_chartStale = true;
    });
    // Called outside the guard. refreshChart checks m_counted itself, so a failed first count
    // draws no chart.
    refreshChart();
}

void TFTongji::showTenders(const QList<TenderTakings> &byTender)
{
    // One row per tender, then their total: what the range took in all.
    ui->DBGrid2->setRowCount(int(byTender.size()) + 1);
    // Adds up the tender rows below and is shown last, in bold.
    TenderTakings total;
    total.tender.name = QStringLiteral("合计");
    const auto show = [this](int row, const TenderTakings &t, bool isTotal) {
        const QString cells[] = { t.tender.name, t.sales.toFixed2(), t.refunds.toFixed2(),
                                  (t.sales - t.refunds).toFixed2() };
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The money columns are right-aligned. The tender name stays left.
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (isTotal) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            ui->DBGrid2->setItem(row, c, item);
        }
    };
    for (int row = 0; row < byTender.size(); ++row) {
        show(row, byTender[row], false);
        total.sales += byTender[row].sales;
        total.refunds += byTender[row].refunds;
    }
    // The total goes into the extra row from setRowCount. With no tenders it is the only row.
    show(int(byTender.size()), total, true);
}

void TFTongji::refreshChart()
{
    // Does nothing when there is no count, when the chart is already current, or while another tab
    // is showing.
    if (!m_counted || !m_chartStale || ui->TabViews->currentWidget() != ui->TabChart)
        return;
    const SalesChartKind kind =
            kChartKinds[qBound(0, ui->ChartKind->currentIndex(), int(std::size(kChartKinds)) - 1)];
    guarded(m_ctx.messages, [&] {
        QChart *chart = makeSalesChart(m_ctx.db, kind, m_from, m_to);
        // The view gives up the chart it showed; it is ours to delete.
        QChart *old = ui->ChartView->chart();
        ui->ChartView->setChart(chart);
        delete old;
        // The stale mark is cleared only after a successful draw, so a failure is retried on the
        // next call.
        m_chartStale = false;
    });
}

void TFTongji::ChartKindChange()
{
    // A new kind needs a new chart even though the range is unchanged.
    m_chartStale = true;
    refreshChart();
}

void TFTongji::TabViewsChange()
{
    refreshChart();
}

void TFTongji::BtnExportClick()
{
    if (!m_counted)
        return;
    // Exports the lines on show for the recorded range, naming the file after its first and last
    // day.
    exportSheet(this, m_ctx, salesStatisticsSheet(*m_lines, m_from, m_to),
                QStringLiteral("销售统计_%1-%2.xlsx").arg(dayText(m_from), dayText(m_to)));
}

void TFTongji::BtnSaveChartClick()
{
    if (!m_counted)
        return;
    const std::optional<QString> path =
            askSaveFile(this, QStringLiteral("保存图片"),
                        QStringLiteral("%1_%2-%3.png")
                                .arg(ui->ChartKind->currentText(), dayText(m_from), dayText(m_to)),
                        { { QStringLiteral("PNG 图片 (*.png)"), QStringLiteral("png") } });
    // A cancelled dialog saves nothing and shows no message.
    if (!path)
        return;
    // Written whole or not at all, like the exports.
    QSaveFile file(*path);
    // The && steps short-circuit: if open fails, the view is not grabbed. Without commit,
    // QSaveFile throws away its temporary file, so any file already at the path is left untouched.
    const bool saved = file.open(QIODevice::WriteOnly) && ui->ChartView->grab().save(&file, "PNG")
            && file.commit();
    m_ctx.messages.info(
            saved ? QStringLiteral("图片已保存：%1").arg(QDir::toNativeSeparators(*path))
                  : QStringLiteral("图片保存失败：%1").arg(file.errorString()));
}

} // namespace vxr
