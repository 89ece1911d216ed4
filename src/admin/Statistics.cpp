#include "Statistics.h"

#include "data/Database.h"
#include "data/DaySummary.h"
#include "data/DayTenders.h"
#include "data/Money.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"

#include <QDateTime>
#include <QHash>

namespace vxr {

namespace {

// A day counts in full: the range ends before 00:00 of the day after the last.
QDateTime startOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

} // namespace

SalesTotals Statistics::totals(const QDate &from, const QDate &to) const
{
    // The days' figures as the summary keeps them: a year is 365 rows, not
    // every line of the year.
    qint64 sales = 0, amountLines = 0, points = 0, pointLines = 0, pieces = 0, pieceLines = 0;
    Money amount;
    for (const DayFigures &day : daysummary::read(m_db, from, to)) {
        sales += day.sales;
        amountLines += day.amountLines;
        amount += day.amount;
        pointLines += day.pointLines;
        points += day.points;
        pieceLines += day.pieceLines;
        pieces += day.pieces;
    }
    SalesTotals totals;
    // A sum over no lines shows nothing; the count of sales shows 0.
    if (amountLines > 0)
        totals.amount = amount.toGeneralText();
    if (pointLines > 0)
        totals.points = Money::fromWhole(points).toGeneralText();
    if (pieceLines > 0)
        totals.pieces = Money::fromWhole(pieces).toGeneralText();
    totals.sales = QString::number(sales);
    return totals;
}

ReturnTotals Statistics::returns(const QDate &from, const QDate &to) const
{
    ReturnTotals r;
    Money sold;
    for (const DayFigures &day : daysummary::read(m_db, from, to)) {
        r.returns += day.returns;
        r.amount += day.returnAmount;
        sold += day.amount;
    }
    r.net = sold - r.amount;
    return r;
}

QList<TenderTakings> Statistics::takingsByTender(const QDate &from, const QDate &to) const
{
    // The days' takings as kept day by day: a year is a few rows a day.
    QHash<qint64, TenderTakings> byTender;
    for (const DayTender &paid : daytenders::read(m_db, from, to)) {
        TenderTakings &t = byTender[paid.tenderId];
        if (paid.kind == payment::Sale)
            t.sales += paid.amount;
        else if (paid.kind == payment::Return)
            t.refunds -= paid.amount;
    }
    QList<TenderTakings> takings;
    for (const Tender &tender : Tenders(m_db).all()) {
        TenderTakings t = byTender.value(tender.id);
        t.tender = tender;
        if (!t.sales.isZero() || !t.refunds.isZero())
            takings.append(t);
    }
    return takings;
}

void Statistics::showLines(PagedQueryModel &model, const QDate &from, const QDate &to) const
{
    // The range is found through the sale dates; the card is joined for the
    // lines of each page only.
    const QString sql =
            QStringLiteral("select d.SaleDetailID as 序号, COALESCE(u.User_Card, '') as 卡号, "
                           "d.ProName as 产品名, "
                           "d.ProSalePrice as 销售价, d.ProShuliang as 数量, "
                           "d.ProSalePrice*d.ProShuliang as 金额, "
                           "CAST(d.ProJifen AS BIGINT)*d.ProShuliang as 积分, s.SaleDate as 时间 "
                           "from S_Sale s join S_SaleDetail d on d.SaleID = s.SaleID "
                           "left join User_Info u on u.User_ID = d.UserID "
                           "where s.SaleDate >= :from and s.SaleDate < :to");
    // The time of a sale reads the same on both engines, midnight included.
    model.setFormatter(7, [](const QVariant &value) -> QVariant {
        const QDateTime at = Dialect::toDateTime(value);
        return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    });
    model.setOrderedQuery(
            m_db, sql, { { QStringLiteral("时间"), QStringLiteral("序号") }, false },
            { { QStringLiteral(":from"), m_db.dialect().dateTime(startOf(from)) },
              { QStringLiteral(":to"), m_db.dialect().dateTime(startOf(to.addDays(1))) } });
}

} // namespace vxr
