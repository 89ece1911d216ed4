/*
 * The liability report dialog: for a range of days it shows the stored value and points owed at
 * the start and the end, what changed them, the same sums by day and by operator, the members
 * whose balances disagree with their ledger, and the top-ups by tender. ShowReport reads all of
 * this through LiabilityReport before it changes any label or model, then records the range it
 * counted. Export builds the sheet from that recorded range rather than from the date pickers, so
 * it writes the range the window shows.
 */
#include "TStoredValueReport.h"

#include "data/AppContext.h"
#include "data/Clock.h"
#include "export/ui/ExportRun.h"
#include "ledger/LiabilityReport.h"
#include "ledger/StoredValueSheet.h"
#include "ui_TStoredValueReport.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QShowEvent>
#include <QStandardItemModel>

namespace vxr {

namespace {

// Money as two decimals, used for stored value amounts.
QString amount(Money value)
{
    return value.toFixed2();
}

// Points use Money's general text instead of two fixed decimals.
QString points(Money value)
{
    return value.toGeneralText();
}

void setTitles(QStandardItemModel *model, const QStringList &titles)
{
    // Clearing also removes the old headers, so each fill starts from an empty model with new
    // titles.
    model->clear();
    model->setHorizontalHeaderLabels(titles);
}

void addRow(QStandardItemModel *model, const QStringList &cells)
{
    QList<QStandardItem *> items;
    for (const QString &cell : cells) {
        auto *item = new QStandardItem(cell);
        // The grids only display; the model takes the items over.
        item->setEditable(false);
        items.append(item);
    }
    model->appendRow(items);
}

void showGroups(QStandardItemModel *model, const QString &title, const QList<LedgerGroup> &groups)
{
    // Thirteen columns: the label, then five stored value sums and their total, then five point
    // sums and their total. Stored value leaves out redemptions and points leave out top-ups, so
    // the cells below must keep this same order.
    setTitles(model,
              { title, QStringLiteral("充值"), QStringLiteral("储值卡消费"),
                QStringLiteral("退货退回"), QStringLiteral("销户核销"),
                QStringLiteral("期初及其他"), QStringLiteral("储值变动"),
                QStringLiteral("消费积分"), QStringLiteral("兑分"), QStringLiteral("退货扣回"),
                QStringLiteral("积分核销"), QStringLiteral("期初及其他积分"),
                QStringLiteral("积分变动") });
    for (const LedgerGroup &g : groups) {
        const LedgerSums &v = g.storedValue;
        const LedgerSums &p = g.points;
        // Each total column is LedgerSums::total over that group's own sums.
        addRow(model,
               { g.label, amount(v.topUps), amount(v.sales), amount(v.returns), amount(v.writeOffs),
                 amount(v.other), amount(v.total()), points(p.sales), points(p.redemptions),
                 points(p.returns), points(p.writeOffs), points(p.other), points(p.total()) });
    }
}

} // namespace

// The four models are children of the dialog and are deleted with it.
TStoredValueReport::TStoredValueReport(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TStoredValueReport>()),
      m_ctx(ctx),
      m_days(new QStandardItemModel(this)),
      m_operators(new QStandardItemModel(this)),
      m_mismatches(new QStandardItemModel(this)),
      m_topUps(new QStandardItemModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TStoredValueReport"));
    fixWindowSize(this, QSize(940, 640));
    applyKeyboardRules(this, true);
    ui->DBGrid1->setModel(m_days);
    ui->DBGrid2->setModel(m_operators);
    ui->DBGrid3->setModel(m_mismatches);
    ui->DBGrid4->setModel(m_topUps);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TStoredValueReport::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TStoredValueReport::BitBtn2Click);
    connect(ui->BtnExport, &QPushButton::clicked, this, &TStoredValueReport::BtnExportClick);
}

TStoredValueReport::~TStoredValueReport() = default;

void TStoredValueReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TStoredValueReport::FormShow()
{
    const QDate today = m_ctx.clock.now().date();
    ui->DateTimePicker1->setDate(today);
    ui->DateTimePicker2->setDate(today);
    // Opening with both pickers on today shows a one-day range.
    ShowReport();
}

void TStoredValueReport::BitBtn1Click()
{
    ShowReport();
}

void TStoredValueReport::BitBtn2Click()
{
    close();
}

void TStoredValueReport::BtnExportClick()
{
    // Until a report has been counted there is no range to export.
    if (!m_counted)
        return;
    const auto day = [](const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")); };
    // The sheet queries the database again at export time, so its totals can differ from the
    // window if the ledger changed in between. The dates go into the file name as yyyyMMdd.
    exportSheet(this, m_ctx, storedValueSheet(m_ctx.db, m_from, m_to),
                QStringLiteral("储值报表_%1-%2.xlsx").arg(day(m_from), day(m_to)));
}

void TStoredValueReport::ShowReport()
{
    const QDate from = ui->DateTimePicker1->date();
    const QDate to = ui->DateTimePicker2->date();
    // Everything is read before anything is shown: a failure leaves the
    // figures as they were.
    guarded(m_ctx.messages, [&] {
        // All five reads happen first; one that throws leaves every figure on screen and the range
        // recorded for export as they were.
        const LiabilityReport report(m_ctx.db);
        const Liability l = report.liability(from, to);
        const QList<BalanceMismatch> mismatches = report.mismatches();
        const Money storedHeld = report.storedValueHeld();
        const Money pointsHeld = report.pointsHeld();

        ui->lblStoredStart->setText(amount(l.storedValueAtStart));
        ui->lblTopUps->setText(amount(l.storedValue.topUps));
        ui->lblCardPaid->setText(amount(l.storedValue.sales));
        ui->lblRefunds->setText(amount(l.storedValue.returns));
        ui->lblStoredWriteOffs->setText(amount(l.storedValue.writeOffs));
        ui->lblStoredOther->setText(amount(l.storedValue.other));
        ui->lblStoredEnd->setText(amount(l.storedValueAtEnd()));
        ui->lblPointsStart->setText(points(l.pointsAtStart));
        ui->lblPointsEarned->setText(points(l.points.sales));
        ui->lblPointsRedeemed->setText(points(l.points.redemptions));
        ui->lblPointsReturned->setText(points(l.points.returns));
        ui->lblPointsWriteOffs->setText(points(l.points.writeOffs));
        ui->lblPointsOther->setText(points(l.points.other));
        ui->lblPointsEnd->setText(points(l.pointsAtEnd()));
        // The held amounts are summed from the members' rows rather than the ledger, so they can
        // be set beside the ledger's end figures.
        ui->lblStoredHeld->setText(amount(storedHeld));
        ui->lblPointsHeld->setText(points(pointsHeld));
        ui->lblMismatches->setText(QString::number(mismatches.size()));

        showGroups(m_days, QStringLiteral("日期"), l.byDay);
        showGroups(m_operators, QStringLiteral("操作员"), l.byOperator);
        setTitles(m_mismatches,
                  { QStringLiteral("序号"), QStringLiteral("卡号"), QStringLiteral("姓名"),
                    QStringLiteral("储值金额"), QStringLiteral("明细储值合计"),
                    QStringLiteral("积分"), QStringLiteral("明细积分合计") });
        for (const BalanceMismatch &m : mismatches)
            addRow(m_mismatches,
                   { QString::number(m.memberId), m.card, m.name, amount(m.storedValue),
                     amount(m.storedValueInLedger), points(m.points), points(m.pointsInLedger) });
        // The money of the top-ups, by how it was handed over.
        setTitles(m_topUps, { QStringLiteral("支付方式"), QStringLiteral("充值金额") });
        // A total row closes the tender list: cash 200 and another tender 50 give a total of
        // 250.00.
        Money topUps;
        for (const TenderAmount &t : l.topUpsByTender) {
            addRow(m_topUps, { t.tender.name, amount(t.amount) });
            topUps += t.amount;
        }
        addRow(m_topUps, { QStringLiteral("合计"), amount(topUps) });
        // Mismatches bring the check tab forward; with none, the tab stays where the user left it.
        if (!mismatches.isEmpty())
            ui->TabWidget1->setCurrentWidget(ui->TabCheck);
        // These are set last, only after every view shows the new range.
        m_from = from;
        m_to = to;
        m_counted = true;
    });
}

} // namespace vxr
