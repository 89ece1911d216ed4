#include "TFTongji.h"

#include "admin/Statistics.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/PagedQueryModel.h"
#include "ui_TFTongji.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QHeaderView>
#include <QShowEvent>

namespace vxr {

namespace {

const int kColumnWidths[] = { 80, 100, 200, 90, 50, 100, 80, 120 };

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
    applyKeyboardRules(this, true);
    ui->DBGrid1->setModel(m_lines);
    ui->DBGrid1->verticalHeader()->hide();
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TFTongji::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TFTongji::BitBtn2Click);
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
        statistics.showLines(*m_lines, from, to);
        ui->Label5->setText(totals.amount);
        ui->Label6->setText(totals.points);
        ui->Label9->setText(totals.sales);
        ui->Label10->setText(totals.pieces);
        for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
            ui->DBGrid1->setColumnWidth(c, kColumnWidths[c]);
    });
}

} // namespace vxr
