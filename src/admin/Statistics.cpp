#include "Statistics.h"

#include "data/Database.h"
#include "data/Money.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"

#include <QDateTime>

namespace vxr {

namespace {

// A day counts in full: the range ends before 00:00 of the day after the last.
QDateTime startOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// A sum as the window shows it: nothing for no lines, else the exact value's
// plain text (the file engine sums in floating point; one rounding here).
QString sumText(const Query &q, const QString &field)
{
    const QVariant value = q.value(field);
    return value.isNull() ? QString() : Money::fromVariant(value).toGeneralText();
}

} // namespace

SalesTotals Statistics::totals(const QDate &from, const QDate &to) const
{
    // Points are whole numbers; summing them as 64-bit keeps both engines alike.
    Query lines(m_db,
                QStringLiteral("select SUM(d.ProSalePrice*d.ProShuliang) as AllJinE, "
                               "SUM(CAST(d.ProJifen AS BIGINT)*d.ProShuliang) as AllJifen, "
                               "SUM(CAST(d.ProShuliang AS BIGINT)) as AllJianShu "
                               "from S_Sale s join S_SaleDetail d on d.SaleID = s.SaleID "
                               "where s.SaleDate >= :from and s.SaleDate < :to"));
    lines.bindDateTime(QStringLiteral(":from"), startOf(from))
            .bindDateTime(QStringLiteral(":to"), startOf(to.addDays(1)))
            .exec();
    Query sales(m_db,
                QStringLiteral("select COUNT(SaleID) as AllCishu from S_Sale "
                               "where SaleDate >= :from and SaleDate < :to"));
    sales.bindDateTime(QStringLiteral(":from"), startOf(from))
            .bindDateTime(QStringLiteral(":to"), startOf(to.addDays(1)))
            .exec();

    SalesTotals totals;
    if (lines.next()) {
        totals.amount = sumText(lines, QStringLiteral("AllJinE"));
        totals.points = sumText(lines, QStringLiteral("AllJifen"));
        totals.pieces = sumText(lines, QStringLiteral("AllJianShu"));
    }
    totals.sales = QString::number(sales.next() ? sales.integer(QStringLiteral("AllCishu")) : 0);
    return totals;
}

ReturnTotals Statistics::returns(const QDate &from, const QDate &to) const
{
    Query q(m_db,
            QStringLiteral("select COUNT(ReturnID) as n, SUM(PriceAll) as v from S_Return "
                           "where ReturnDate >= :from and ReturnDate < :to"));
    q.bindDateTime(QStringLiteral(":from"), startOf(from))
            .bindDateTime(QStringLiteral(":to"), startOf(to.addDays(1)))
            .exec();
    ReturnTotals r;
    if (q.next()) {
        r.returns = q.integer(QStringLiteral("n"));
        r.amount = q.money(QStringLiteral("v"));
    }
    const QString sold = totals(from, to).amount;
    r.net = (sold.isEmpty() ? Money() : Money::parseOrRefuse(sold)) - r.amount;
    return r;
}

QList<TenderTakings> Statistics::takingsByTender(const QDate &from, const QDate &to) const
{
    QList<TenderTakings> takings;
    for (TenderTakings t : Tenders(m_db).takings(startOf(from), startOf(to.addDays(1)))) {
        t.topUps = Money();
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
                           "where s.SaleDate >= :from and s.SaleDate < :to "
                           "order by s.SaleDate, d.SaleDetailID");
    // The time of a sale reads the same on both engines, midnight included.
    model.setFormatter(7, [](const QVariant &value) -> QVariant {
        const QDateTime at = Dialect::toDateTime(value);
        return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    });
    model.setQuery(m_db, sql,
                   { { QStringLiteral(":from"), m_db.dialect().dateTime(startOf(from)) },
                     { QStringLiteral(":to"), m_db.dialect().dateTime(startOf(to.addDays(1))) } });
}

} // namespace vxr
