/*
 * Works out one operator's takings for one calendar day and lays them out as a receipt slip.
 * figures gathers the sale count and amount from SaleRecords, the per-tender takings from Tenders,
 * and the cash added to point redemptions from the ledger, all over the same window from the day's
 * midnight to the next. operators lists the Admin table for a chooser. slip is static and needs
 * only figures already computed, so a window can print exactly what it showed without reading the
 * database again.
 */
#include "ShiftReport.h"

#include "data/Database.h"
#include "data/MemberBalances.h"
#include "data/NumberText.h"
#include "data/Query.h"
#include "data/ShopSettings.h"
#include "till/ReceiptLayout.h"
#include "till/SaleRecords.h"

#include <utility>

namespace vxr {

namespace {

// Every query here uses this midnight and the next day's midnight as a half-open window, so a row
// stamped exactly at midnight counts for the new day only.
QDateTime startOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// One sum over the day's rows of the operator; 0 when there are none.
Money sumOf(const Database &db, const QString &sql, int adminId, const QDate &day,
            const QList<std::pair<QString, QString>> &texts = {})
{
    // The statement must name :admin, :from and :to; each pair in texts binds one more placeholder
    // to a text value, as figures does for :kind. Only the first row's column v is read.
    Query q(db, sql);
    q.bind(QStringLiteral(":admin"), adminId)
            .bindDateTime(QStringLiteral(":from"), startOf(day))
            .bindDateTime(QStringLiteral(":to"), startOf(day.addDays(1)));
    for (const auto &[placeholder, value] : texts)
        q.bind(placeholder, value);
    q.exec();
    return q.next() ? q.money(QStringLiteral("v")) : Money();
}

// A caption on the left and its amount after it, the amounts of a slip ending
// near one column.
QString slipRow(const QString &caption, const QString &value)
{
    return ReceiptLayout::row(caption, value, 34);
}

} // namespace

ShiftFigures ShiftReport::figures(int adminId, const QDate &day) const
{
    ShiftFigures f;
    // The sale count and amount come from the sale records, not the ledger, over the same window
    // as every other figure.
    const SalesTaken sales =
            SaleRecords(m_db).taken(adminId, startOf(day), startOf(day.addDays(1)));
    f.sales = sales.sales;
    f.salesAmount = sales.amount;
    // The drawer holds what was taken in cash only: a bank card or a phone
    // payment is in the shop's account, not in the drawer.
    f.byTender = Tenders(m_db).takings(startOf(day), startOf(day.addDays(1)), adminId);
    // Only the cash tender feeds top-ups and refunds into the drawer figures; the stored value
    // tender only gives card sales, and every other tender stays in byTender alone, for the grid
    // and the slip.
    for (const TenderTakings &t : f.byTender) {
        if (t.tender.kind == TenderKind::StoredValue) {
            f.card += t.sales;
        } else if (t.tender.kind == TenderKind::Cash) {
            f.cash += t.sales;
            f.topUps += t.topUps;
            f.refundsCash += t.refunds;
        }
    }
    // Joins the operator's redemption rows of the day to their cash rows and sums the cash members
    // added on top of the points.
    f.redemptionCash =
            sumOf(m_db,
                  QStringLiteral("select SUM(c.CashAddMoney) as v from User_Ledger l join "
                                 "User_Cash c on c.CashID = l.CashID where l.Kind = :kind and "
                                 "l.AdminID = :admin and l.LedgerDate >= :from and l.LedgerDate "
                                 "< :to"),
                  adminId, day, { { QStringLiteral(":kind"), ledger::Redemption } });
    return f;
}

QList<OperatorChoice> ShiftReport::operators() const
{
    Query q(m_db, QStringLiteral("select Admin_ID, Admin_Name from Admin order by Admin_ID"));
    q.exec();
    QList<OperatorChoice> list;
    while (q.next())
        list.append({ int(q.integer(QStringLiteral("Admin_ID"))),
                      q.text(QStringLiteral("Admin_Name")) });
    return list;
}

ReceiptLayout ShiftReport::slip(const ShopSettings &settings, const OperatorChoice &who,
                                const QDate &day, const ShiftFigures &f, const QDateTime &printedAt,
                                bool wide)
{
    ReceiptLayout layout(wide);
    int y = layout.header(settings.Biaoti);
    // next returns where the line goes and then moves y down by lines steps: with y at 100 and a
    // step of s, next() draws at 100 and leaves y at 100 + s, while next(2) also leaves a blank
    // line below its line.
    const auto next = [&y](int lines = 1) {
        const int at = y;
        y += lines * ReceiptLayout::LineStep;
        return at;
    };
    layout.narrow(next(), QStringLiteral("- - - - - - - - -  交 班 报 表  - - - - - - - - -"));
    layout.narrow(next(),
                  QStringLiteral("收银员：") + add0(3, who.id) + QStringLiteral("  ") + who.name);
    layout.narrow(next(), QStringLiteral("日期：") + day.toString(QStringLiteral("yyyy-MM-dd")));
    layout.narrow(next(), ReceiptLayout::DashedRule);
    QList<std::pair<QString, QString>> rows = {
        { QStringLiteral("销售笔数"), QString::number(f.sales) },
        { QStringLiteral("销售金额"), f.salesAmount.toFixed2() },
        { QStringLiteral("储值卡收款"), f.card.toFixed2() },
        { QStringLiteral("现金收款"), f.cash.toFixed2() },
        { QStringLiteral("充值收现金"), f.topUps.toFixed2() },
        { QStringLiteral("兑分加现金"), f.redemptionCash.toFixed2() },
        { QStringLiteral("退货退现金"), f.refundsCash.toFixed2() },
    };
    // What went back to members' cards, and what the bank card and phone
    // payments took and paid back, outside the drawer: all that the window's
    // tender grid shows beside the lines above.
    for (const TenderTakings &t : f.byTender) {
        // Card refunds get a row only when nonzero; the cash tender adds no rows here, since the
        // fixed rows above already cover it.
        if (t.tender.kind == TenderKind::StoredValue && !t.refunds.isZero())
            rows.append({ QStringLiteral("储值卡退款"), t.refunds.toFixed2() });
        if (t.tender.kind != TenderKind::Other)
            continue;
        // Each nonzero part of an Other tender becomes its own row, captioned with the tender's
        // name followed by the part.
        const std::pair<const char16_t *, Money> parts[] = { { u"收款", t.sales },
                                                             { u"充值", t.topUps },
                                                             { u"退款", t.refunds } };
        for (const auto &[what, amount] : parts)
            if (!amount.isZero())
                rows.append({ t.tender.name + QString::fromUtf16(what), amount.toFixed2() });
    }
    for (const auto &[caption, value] : rows)
        layout.narrow(next(), slipRow(caption, value));
    layout.narrow(next(), ReceiptLayout::DashedRule);
    // The drawer line, from ShiftFigures::drawer: cash 100, top-ups 50, redemption cash 10 and
    // cash refunds 20 give 140.00.
    layout.narrow(next(2), slipRow(QStringLiteral("应有现金"), f.drawer().toFixed2()));
    // The closing is drawn at y, after the blank line that next(2) left below the drawer line.
    layout.closing(y, printedAt);
    return layout;
}

} // namespace vxr
