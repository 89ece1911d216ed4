/*
 * Works out the figures behind the statistics charts. takingsPerDay joins the daily summary's
 * amounts with the sale payments of each tender, giving one DayTakings per calendar day. perMonth
 * folds those days into months. ranking builds one grouped SQL query over the sale lines in the
 * half-open date range. topProducts, topBrands and byAssistant each call it with their own label
 * expression, join and placeholder label.
 */
#include "SalesFigures.h"

#include "data/Database.h"
#include "data/DaySummary.h"
#include "data/DayTenders.h"
#include "data/Dialect.h"
#include "data/Query.h"

#include <QDateTime>
#include <QMap>

#include <utility>

namespace vxr {

namespace {

QDateTime startOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

void bindRange(Query &q, const QDate &from, const QDate &to)
{
    // The upper bound is 00:00 of the day after the last one, so a one-day range covers that whole
    // day, and the query below uses `<` for it.
    q.bindDateTime(QStringLiteral(":from"), startOf(from))
            .bindDateTime(QStringLiteral(":to"), startOf(to.addDays(1)));
}

// The sale lines of the range; the range is found through the sale dates.
const QString kLinesInRange =
        QStringLiteral(" from S_Sale s join S_SaleDetail d on d.SaleID = s.SaleID ");
const QString kRangeCondition = QStringLiteral(" where s.SaleDate >= :from and s.SaleDate < :to ");

} // namespace

Money DayTakings::taken() const
{
    // amount, the summary's figure, is not part of this sum; only the tenders are added up.
    Money sum = cash + card;
    for (const TenderAmount &other : others)
        sum += other.amount;
    return sum;
}

QString SalesFigures::noName()
{
    return QStringLiteral("（无名称）");
}

QString SalesFigures::noBrand()
{
    return QStringLiteral("（无品牌）");
}

QString SalesFigures::noAssistant()
{
    return QStringLiteral("（无营业员）");
}

QList<DayTakings> SalesFigures::takingsPerDay(const QDate &from, const QDate &to) const
{
    QList<DayTakings> days;
    // An invalid or reversed range gives an empty list.
    if (!from.isValid() || !to.isValid() || from > to)
        return days;
    // The days' amounts as the daily summary keeps them.
    QMap<QDate, Money> byDay;
    for (const DayFigures &day : daysummary::read(m_db, from, to))
        byDay[day.day] = day.amount;
    // What each tender took of each day's sales, as kept day by day.
    QMap<QDate, QMap<qint64, Money>> paidByDay;
    // Only payments of kind Sale are kept, so returns do not lower the tender figures.
    for (const DayTender &paid : daytenders::read(m_db, from, to))
        if (paid.kind == payment::Sale)
            paidByDay[paid.day][paid.tenderId] += paid.amount;

    const QList<Tender> tenders = Tenders(m_db).all();
    QList<Tender> used;
    // used holds the Other tenders that took a non-zero amount on some day, in the order of
    // Tenders::all(). Every day then gets the same tenders at the same indexes, and perMonth
    // relies on that.
    for (const Tender &t : tenders) {
        if (t.kind != TenderKind::Other)
            continue;
        for (const QMap<qint64, Money> &day : std::as_const(paidByDay))
            if (!day.value(t.id).isZero()) {
                used.append(t);
                break;
            }
    }
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const QMap<qint64, Money> tenderPaid = paidByDay.value(day);
        // A day missing from the summary gets a default Money from value().
        DayTakings d { day, byDay.value(day), {}, {}, {} };
        for (const Tender &t : tenders) {
            // Several cash or stored-value tenders are each summed into the single cash or card
            // figure.
            if (t.kind == TenderKind::Cash)
                d.cash += tenderPaid.value(t.id);
            else if (t.kind == TenderKind::StoredValue)
                d.card += tenderPaid.value(t.id);
        }
        for (const Tender &t : used)
            d.others.append({ t, tenderPaid.value(t.id), {} });
        days.append(d);
    }
    return days;
}

// The days must come in date order with the same others layout; a new month starts whenever the
// first of the month changes.
QList<DayTakings> SalesFigures::perMonth(const QList<DayTakings> &days)
{
    QList<DayTakings> months;
    for (const DayTakings &d : days) {
        const QDate first(d.day.year(), d.day.month(), 1);
        if (months.isEmpty() || months.last().day != first) {
            // The first day's others are copied only for their tenders and order; the amounts are
            // zeroed next and then summed index by index.
            months.append({ first, Money(), Money(), Money(), d.others });
            for (TenderAmount &other : months.last().others)
                other.amount = Money();
        }
        months.last().amount += d.amount;
        months.last().cash += d.cash;
        months.last().card += d.card;
        for (qsizetype i = 0; i < d.others.size(); ++i)
            months.last().others[i].amount += d.others[i].amount;
    }
    return months;
}

// labelSql appears three times, in select, group by and order by, so the grouping and the tie
// order use the same expression.
QList<FigureBar> SalesFigures::ranking(const QString &labelSql, const QString &joins,
                                       const QString &empty, const QDate &from, const QDate &to,
                                       int count) const
{
    // Sums compared at four decimals, so that floating-point noise on the file
    // engine cannot split a tie.
    QString sql = QStringLiteral("select ") + labelSql
            + QStringLiteral(" as Label, SUM(d.ProSalePrice*d.ProShuliang) as Amount")
            + kLinesInRange + joins + kRangeCondition + QStringLiteral("group by ") + labelSql
            + QStringLiteral(" order by ROUND(SUM(d.ProSalePrice*d.ProShuliang), 4) desc, ")
            + labelSql;
    // count 0 adds no limit, which is how byAssistant gets every assistant.
    if (count > 0)
        sql += m_db.dialect().limit(count);
    Query q(m_db, sql);
    bindRange(q, from, to);
    q.exec();
    QList<FigureBar> bars;
    while (q.next()) {
        const QString label = q.value(QStringLiteral("Label")).toString().trimmed();
        // The COALESCE in labelSql turns NULL into an empty text; after trimming, an empty label
        // shows the placeholder.
        bars.append({ label.isEmpty() ? empty : label, q.money(QStringLiteral("Amount")) });
    }
    return bars;
}

QList<FigureBar> SalesFigures::topProducts(const QDate &from, const QDate &to, int count) const
{
    return ranking(QStringLiteral("COALESCE(d.ProName, '')"), QString(), noName(), from, to, count);
}

QList<FigureBar> SalesFigures::topBrands(const QDate &from, const QDate &to, int count) const
{
    return ranking(QStringLiteral("COALESCE(b.BrandName, '')"),
                   QStringLiteral(" left join SL_Brand b on b.BrandID = d.BrandID "), noBrand(),
                   from, to, count);
}

QList<FigureBar> SalesFigures::byAssistant(const QDate &from, const QDate &to) const
{
    return ranking(QStringLiteral("COALESCE(g.DaogouName, '')"),
                   QStringLiteral(" left join SL_Daogou g on g.DaogouID = d.DaogouID "),
                   noAssistant(), from, to, 0);
}

} // namespace vxr
