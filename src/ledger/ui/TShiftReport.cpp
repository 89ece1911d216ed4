/*
 * The shift report dialog: it loads the operators, picks the signed-in one and today's date, and
 * shows that shift's figures in labels and in a per-tender grid. Each show of the figures, whether
 * from the refresh button, the first show or a print, works them out again through ShiftReport and
 * keeps the operator, day and figures it displayed. A print always refreshes first, so the slip is
 * built from those kept figures and the paper matches the window.
 */
#include "TShiftReport.h"

#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "till/ReceiptLayout.h"
#include "ui_TShiftReport.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidgetItem>

namespace vxr {

TShiftReport::TShiftReport(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TShiftReport>()), m_ctx(ctx)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TShiftReport"));
    fixWindowSize(this, QSize(420, 650));
    ui->DBGrid1->setColumnCount(4);
    ui->DBGrid1->setHorizontalHeaderLabels({ QStringLiteral("支付方式"), QStringLiteral("销售收款"),
                                             QStringLiteral("充值收款"), QStringLiteral("退款") });
    ui->DBGrid1->verticalHeader()->hide();
    // The four columns take 364 of the window's 420 pixels.
    const int widths[] = { 100, 92, 92, 80 };
    for (int c = 0; c < 4; ++c)
        ui->DBGrid1->setColumnWidth(c, widths[c]);
    applyKeyboardRules(this, true);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TShiftReport::BitBtn1Click);
    connect(ui->BtnPrint, &QPushButton::clicked, this, &TShiftReport::BtnPrintClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TShiftReport::BitBtn2Click);
}

TShiftReport::~TShiftReport() = default;

void TShiftReport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when the window is restored, so the
    // choices the user has made are reset only when the dialog is shown by code.
    if (!event->spontaneous())
        FormShow();
}

void TShiftReport::FormShow()
{
    ui->DateTimePicker1->setDate(m_ctx.clock.now().date());
    ui->cb_Admin->clear();
    m_operators.clear();
    const int me = m_ctx.login.adminId();
    // If loading fails the list stays empty: an administrator then gets an empty chooser, and
    // chosenOperator falls back to the signed-in operator.
    guarded(m_ctx.messages, [&] { m_operators = ShiftReport(m_ctx.db).operators(); });
    // A salesperson sees only the own shift.
    if (!m_ctx.login.isAdministrator()) {
        m_operators.removeIf([me](const OperatorChoice &o) { return o.id != me; });
        // A salesperson missing from the Admin table still gets an entry under the login's own
        // name, so the chooser is never empty for them.
        if (m_operators.isEmpty())
            m_operators.append({ me, m_ctx.login.MyAdminName });
    }
    for (const OperatorChoice &o : m_operators)
        ui->cb_Admin->addItem(o.name);
    // When the signed-in operator is not in the list, the chooser stays on the item it selected as
    // items were added.
    for (int i = 0; i < m_operators.size(); ++i) {
        if (m_operators[i].id == me)
            ui->cb_Admin->setCurrentIndex(i);
    }
    ui->cb_Admin->setEnabled(m_ctx.login.isAdministrator());
    ShowFigures();
}

OperatorChoice TShiftReport::chosenOperator() const
{
    const int index = ui->cb_Admin->currentIndex();
    // This covers an empty chooser, as after a failed load.
    if (index < 0 || index >= m_operators.size())
        return { m_ctx.login.adminId(), m_ctx.login.MyAdminName };
    return m_operators[index];
}

void TShiftReport::BitBtn1Click()
{
    ShowFigures();
}

bool TShiftReport::ShowFigures()
{
    const OperatorChoice who = chosenOperator();
    const QDate day = ui->DateTimePicker1->date();
    return guarded(m_ctx.messages, [&] {
        // The figures are worked out before any label changes, so a query that throws leaves the
        // window as it was.
        const ShiftFigures f = ShiftReport(m_ctx.db).figures(who.id, day);
        ui->lblSales->setText(QString::number(f.sales));
        ui->lblSalesAmount->setText(f.salesAmount.toFixed2());
        ui->lblCard->setText(f.card.toFixed2());
        ui->lblCash->setText(f.cash.toFixed2());
        ui->lblTopUps->setText(f.topUps.toFixed2());
        ui->lblRedemptionCash->setText(f.redemptionCash.toFixed2());
        ui->lblRefundsCash->setText(f.refundsCash.toFixed2());
        ui->lblDrawer->setText(f.drawer().toFixed2());
        // Setting the row count drops the rows a previous operator or day left over; setItem hands
        // each new item to the table.
        ui->DBGrid1->setRowCount(int(f.byTender.size()));
        for (int row = 0; row < f.byTender.size(); ++row) {
            const TenderTakings &t = f.byTender[row];
            const QString cells[] = { t.tender.name, t.sales.toFixed2(), t.topUps.toFixed2(),
                                      t.refunds.toFixed2() };
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                if (c > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                ui->DBGrid1->setItem(row, c, item);
            }
        }
        // These are set only once every label shows the new figures, so the slip never mixes an
        // old shift with a new one.
        m_shownOperator = who;
        m_shownDay = day;
        m_shown = f;
    });
}

void TShiftReport::BtnPrintClick()
{
    // The slip shows what the window shows, figured afresh.
    if (!ShowFigures() || !m_printHook)
        return;
    try {
        m_printHook(ShiftReport::slip(m_ctx.settings, m_shownOperator, m_shownDay, m_shown,
                                      m_ctx.clock.now(), m_ctx.settings.wideReceipt()));
    } catch (...) {
        m_ctx.messages.info(texts::PrintError);
    }
}

void TShiftReport::BitBtn2Click()
{
    close();
}

} // namespace vxr
