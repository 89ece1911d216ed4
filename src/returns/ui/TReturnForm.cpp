/*
 * A dialog that drives one return at a time. A serial goes through SaleReturns::saleIdOf and load
 * into m_sale, which fills the grid. Edits of the to-return column, the all-cash box and the all
 * button run SaleReturns::plan again as a refund preview. The OK button plans for a confirmation
 * and then posts with m_mark. m_filling mutes cellChanged while the code writes the grid itself.
 * After a post the mark is renewed, the slip printed, the drawer given the cash part and the sale
 * reloaded.
 */
#include "TReturnForm.h"

#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Refusal.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "returns/ReturnSlip.h"
#include "till/CashDrawer.h"
#include "ui_TReturnForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QShowEvent>

namespace vxr {

namespace {

// Column order of the grid; ColumnCount sizes both the grid and the widths array.
enum Column { Number, Name, Price, Sold, Returned, Returnable, ToReturn, ColumnCount };

// Where the refund goes: the card, the other tenders the sale was paid with,
// cash.
QString refundParts(const ReturnResult &r)
{
    // The card part is always shown, even as 0.00; each other tender adds its own part.
    QString parts = QStringLiteral("退回储值卡%1元，").arg(r.toCard.toFixed2());
    for (const TenderAmount &back : r.toOthers)
        parts += QStringLiteral("退%1%2元，").arg(back.tender.name, back.amount.toFixed2());
    return parts + QStringLiteral("退现金%1元").arg(r.inCash.toFixed2());
}

QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Every cell is made read-only this way except those of the to-return column, so that column
    // is the only one the operator can edit.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TReturnForm::TReturnForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TReturnForm>()), m_ctx(ctx)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TReturnForm"));
    fixWindowSize(this, QSize(760, 562));
    // Quantities typed into the grid are work: Esc does not throw them away.
    applyKeyboardRules(this, false);
    ui->DBGrid1->setColumnCount(ColumnCount);
    ui->DBGrid1->setHorizontalHeaderLabels({ QStringLiteral("序号"), QStringLiteral("产品名"),
                                             QStringLiteral("单价"), QStringLiteral("销售数量"),
                                             QStringLiteral("已退数量"), QStringLiteral("可退数量"),
                                             QStringLiteral("退货数量") });
    // One width per Column entry, in the same order; its length must equal ColumnCount.
    const int widths[] = { 80, 220, 80, 70, 70, 70, 80 };
    for (int c = 0; c < ColumnCount; ++c)
        ui->DBGrid1->setColumnWidth(c, widths[c]);
    connect(ui->BtnFind, &QPushButton::clicked, this, &TReturnForm::BtnFindClick);
    connect(ui->BtnAll, &QPushButton::clicked, this, &TReturnForm::BtnAllClick);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TReturnForm::BtnOkClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TReturnForm::BitBtn2Click);
    connect(ui->DBGrid1, &QTableWidget::cellChanged, this, &TReturnForm::DBGrid1CellChanged);
    connect(ui->cb_AllCash, &QCheckBox::toggled, this, &TReturnForm::ShowRefund);
    ui->edt_Serial->installEventFilter(this);
}

TReturnForm::~TReturnForm() = default;

void TReturnForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system (e.g. restoring a minimised window), so
    // FormShow runs for the application's own show only.
    if (!event->spontaneous())
        FormShow();
}

bool TReturnForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edt_Serial && event->type() == QEvent::FocusIn)
        edt_SerialOnEnter();
    return QDialog::eventFilter(watched, event);
}

void TReturnForm::edt_SerialOnEnter()
{
    ui->BtnOk->setDefault(false);
    ui->BtnFind->setDefault(true);
}

void TReturnForm::FormShow()
{
    // A sale set by openSale is shown once and then cleared, so a later show starts with the
    // serial field focused.
    if (m_openingSale > 0) {
        ui->edt_Serial->setText(QString::number(m_openingSale));
        guarded(m_ctx.messages, [&] { ShowSale(m_openingSale); });
        m_openingSale = 0;
        ui->DBGrid1->setFocus();
        return;
    }
    ui->edt_Serial->setFocus();
}

void TReturnForm::BtnFindClick()
{
    const std::optional<qint64> saleId = SaleReturns::saleIdOf(cleanTyped(ui->edt_Serial->text()));
    if (!saleId) {
        m_ctx.messages.info(QStringLiteral("请扫描或输入小票上的流水号！"));
        ui->edt_Serial->selectAll();
        ui->edt_Serial->setFocus();
        return;
    }
    // guarded reports a failure as a message; focus moves to the grid only when the sale loaded.
    if (guarded(m_ctx.messages, [&] { ShowSale(*saleId); }))
        ui->DBGrid1->setFocus();
}

void TReturnForm::ShowSale(qint64 saleId)
{
    const ReturnableSale sale = SaleReturns(m_ctx.db).load(saleId);
    // Reloading the same sale keeps the mark, so a post retried after a lost answer is found, not
    // posted twice. Another sale gets a new mark.
    if (sale.saleId != m_sale.saleId)
        m_mark = PostingMark();
    m_sale = sale;
    // setItem fires cellChanged; the flag keeps ShowRefund from running on a half-filled grid.
    m_filling = true;
    ui->lblSale->setText(QStringLiteral("%1  %2  %3元")
                                 .arg(saleId)
                                 .arg(sale.saleDate.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                                 .arg(sale.amount.toFixed2()));
    ui->lblMember->setText(sale.memberId > 0
                                   ? sale.memberCard + QStringLiteral("  ") + sale.memberName
                                   : QStringLiteral("（非会员）"));
    ui->lblCardRefundable->setText(sale.cardRefundable().toFixed2());
    ui->DBGrid1->setRowCount(int(sale.lines.size()));
    for (int row = 0; row < sale.lines.size(); ++row) {
        const ReturnableLine &line = sale.lines[row];
        ui->DBGrid1->setItem(row, Number, fixedItem(QString::number(line.saleDetailId)));
        ui->DBGrid1->setItem(row, Name, fixedItem(line.name));
        ui->DBGrid1->setItem(row, Price, fixedItem(line.salePrice.toGeneralText()));
        ui->DBGrid1->setItem(row, Sold, fixedItem(QString::number(line.sold)));
        ui->DBGrid1->setItem(row, Returned, fixedItem(QString::number(line.returned)));
        ui->DBGrid1->setItem(row, Returnable, fixedItem(QString::number(line.returnable())));
        // Every line starts at 0; with nothing asked, plan refuses and the preview stays empty.
        ui->DBGrid1->setItem(row, ToReturn, new QTableWidgetItem(QStringLiteral("0")));
    }
    m_filling = false;
    ShowRefund();
    // Quantities are typed now: Enter no longer finds the sale again.
    ui->BtnFind->setDefault(false);
    ui->BtnOk->setDefault(true);
}

void TReturnForm::BtnAllClick()
{
    m_filling = true;
    for (int row = 0; row < m_sale.lines.size(); ++row)
        ui->DBGrid1->item(row, ToReturn)->setText(QString::number(m_sale.lines[row].returnable()));
    m_filling = false;
    ShowRefund();
}

void TReturnForm::DBGrid1CellChanged(int, int column)
{
    if (!m_filling && column == ToReturn)
        ShowRefund();
}

ReturnRequest TReturnForm::request() const
{
    ReturnRequest r;
    r.saleId = m_sale.saleId;
    r.allCash = ui->cb_AllCash->isChecked();
    r.reason = cleanTyped(ui->edt_Reason->text());
    r.mark = m_mark;
    for (int row = 0; row < m_sale.lines.size(); ++row) {
        const QString text = ui->DBGrid1->item(row, ToReturn)->text().trimmed();
        if (text.isEmpty())
            continue;
        // At most 9 digits, so the count fits below the qint32 bound that piecesByLine enforces.
        if (!isDigitsText(text) || text.size() > 9)
            throw Refusal(QStringLiteral("退货数量必须是整数！"));
        r.pieces.append({ m_sale.lines[row].saleDetailId, text.toLongLong() });
    }
    return r;
}

void TReturnForm::ShowRefund()
{
    ui->lblRefund->clear();
    if (m_sale.saleId == 0)
        return;
    // Only a preview: what cannot be returned is said when 退货 is pressed.
    try {
        // A Refusal from request() or plan() just leaves the preview label empty.
        const ReturnResult plan = SaleReturns::plan(m_sale, request());
        ui->lblRefund->setText(QStringLiteral("%1元（%2），%3件")
                                       .arg(plan.amount.toFixed2(), refundParts(plan))
                                       .arg(plan.pieces));
    } catch (const Refusal &) { }
}

void TReturnForm::BtnOkClick()
{
    if (m_sale.saleId == 0) {
        m_ctx.messages.info(QStringLiteral("请扫描或输入小票上的流水号！"));
        ui->edt_Serial->setFocus();
        return;
    }
    ReturnResult done;
    const bool posted = guarded(m_ctx.messages, [&] {
        const ReturnRequest r = request();
        // Planned here only for the confirmation. post plans again on the held sale, and refuses
        // when another till has returned pieces meanwhile.
        const ReturnResult plan = SaleReturns::plan(m_sale, r);
        if (!m_ctx.messages.ask(QStringLiteral("退款%1元：%2。确认退货吗？")
                                        .arg(plan.amount.toFixed2(), refundParts(plan))))
            return;
        done = SaleReturns(m_ctx.db).post(r, Cashier::signedIn(m_ctx.login, m_ctx.clock));
    });
    // A returnId of 0 also means the operator declined the confirmation.
    if (!posted || done.returnId == 0)
        return;
    // A fresh mark, so the next return from this sale is not taken for this one.
    m_mark = PostingMark();

    if (m_ctx.settings.printsReceipts())
        printSlip(done.returnId);
    // Only the cash part is handed to the drawer.
    if (m_drawer)
        m_drawer->afterPosting(done.inCash);
    QString text = QStringLiteral("退货成功！%1。").arg(refundParts(done));
    if (!done.pointsShortfall.isZero())
        text += QStringLiteral("会员积分不足，少扣%1积分。")
                        .arg(done.pointsShortfall.toGeneralText());
    m_ctx.messages.info(text);
    ui->edt_Reason->clear();
    ui->cb_AllCash->setChecked(false);
    // Reloaded so the returned and returnable counts and the card refundable show this return.
    guarded(m_ctx.messages, [&] { ShowSale(m_sale.saleId); });
}

void TReturnForm::printSlip(qint64 returnId)
{
    if (!m_printHook)
        return;
    // The return is already posted here; any failure in building or printing the slip is reported
    // only as a print error.
    try {
        m_printHook(returnSlip(m_ctx.db, m_ctx.settings, returnId, m_ctx.clock.now(),
                               m_ctx.settings.wideReceipt()));
    } catch (...) {
        m_ctx.messages.info(texts::PrintError);
    }
}

void TReturnForm::BitBtn2Click()
{
    close();
}

} // namespace vxr
