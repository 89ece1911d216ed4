/*
 * Keeps VxrDaySales, one row per day holding sale counts, line sums and returns, up to date
 * through database triggers on S_Sale, S_SaleDetail and S_Return, and builds, checks and reads it.
 * The trigger bodies are written once per table as lists of statements for an added row and a
 * taken-off row, then wrapped as SQLite triggers or as a PostgreSQL plpgsql function. create makes
 * the table, installs the triggers and fills it through rebuild, which recomputes every row from
 * the base tables. check compares the kept rows with that computation, read returns stored rows of
 * a date range, and fromBaseTables computes the same range straight from the base tables.
 */
#include "DaySummary.h"

#include "Database.h"
#include "Dialect.h"
#include "Query.h"
#include "Transaction.h"

#include <QDateTime>
#include <QMap>

namespace vxr {

// Figures of a day with nothing recorded: every counter left at its default, only the day set.
DayFigures DayFigures::none(const QDate &day)
{
    DayFigures f;
    f.day = day;
    return f;
}

// Compares with none of the same day, so the day alone never makes figures non-empty.
bool DayFigures::isEmpty() const
{
    return *this == none(day);
}

namespace daysummary {

namespace {

// The counters and sums of a day, in the table's column order.
const char *const kColumns[] = { "Sales",      "AmountLines", "Amount",  "PointLines",  "Points",
                                 "PieceLines", "Pieces",      "Returns", "ReturnAmount" };

// The dialect's expression for the day of a timestamp, used both in the triggers and in
// baseFigures so both group moments into the same days.
QString dayOf(const Database &db, const QString &moment)
{
    return db.dialect().dayOf(moment);
}

// What one sale line adds: amounts in ten-thousandths, so that sums stay exact
// on the file engine too; a line counts towards a sum only when it has a value.
struct LineTerms
{
    QString amountLine, amount, pointLine, points, pieceLine, pieces;
};

// r is a row alias (d, new or old). The amount is price times quantity, rounded in
// ten-thousandths: price 2.5, quantity 3 gives 7.5, stored as 75000. A line counts as an amount
// line only when that product is not NULL, so a line without a price adds to neither the count nor
// the sum.
LineTerms lineTerms(const QString &r)
{
    const QString amount = QStringLiteral("%1.ProSalePrice*%1.ProShuliang").arg(r);
    const QString points = QStringLiteral("CAST(%1.ProJifen AS BIGINT)*%1.ProShuliang").arg(r);
    const QString pieces = QStringLiteral("CAST(%1.ProShuliang AS BIGINT)").arg(r);
    const auto counted = [](const QString &value) -> QString {
        return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END").arg(value);
    };
    return {
        counted(amount), QStringLiteral("COALESCE(CAST(ROUND(%1*10000) AS BIGINT), 0)").arg(amount),
        counted(points), QStringLiteral("COALESCE(%1, 0)").arg(points),
        counted(pieces), QStringLiteral("COALESCE(%1, 0)").arg(pieces)
    };
}

// A return's PriceAll in ten-thousandths, 0 when it has none.
QString refundOf(const QString &r)
{
    return QStringLiteral("COALESCE(CAST(ROUND(%1.PriceAll*10000) AS BIGINT), 0)").arg(r);
}

// The day's row, made when the day has none yet.
QString ensureDay(const QString &day, const QString &moment)
{
    // The WHERE makes no row for a NULL date; ON CONFLICT leaves an existing day's figures as they
    // are.
    return QStringLiteral("INSERT INTO VxrDaySales (SaleDay) SELECT %1 WHERE %2 IS NOT NULL "
                          "ON CONFLICT (SaleDay) DO NOTHING")
            .arg(day, moment);
}

// A sale row (r: new or old) with the lines that name it, added or taken off.
QStringList saleStatements(const Database &db, const QString &r, const QString &sign)
{
    // Adds or takes off one sale together with the sums of the lines that already name it when the
    // trigger runs. When a sale is inserted before its lines, those lines are counted later, one
    // by one, by the line trigger.
    const QString moment = r + QStringLiteral(".SaleDate");
    const QString day = dayOf(db, moment);
    const LineTerms d = lineTerms(QStringLiteral("d"));
    QStringList statements;
    // Only adding makes the day row; taking off updates a row that adding made, and matches
    // nothing when there is none.
    if (sign == QLatin1String("+"))
        statements << ensureDay(day, moment);
    statements
            << QStringLiteral(
                       "UPDATE VxrDaySales SET Sales = Sales %1 1, AmountLines = AmountLines %1 "
                       "x.al, Amount = Amount %1 x.am, PointLines = PointLines %1 x.pl, Points = "
                       "Points %1 x.pt, PieceLines = PieceLines %1 x.cl, Pieces = Pieces %1 "
                       "x.pc FROM (SELECT COALESCE(SUM(%2), 0) AS al, COALESCE(SUM(%3), 0) AS am, "
                       "COALESCE(SUM(%4), 0) AS pl, COALESCE(SUM(%5), 0) AS pt, "
                       "COALESCE(SUM(%6), 0) AS cl, COALESCE(SUM(%7), 0) AS pc "
                       "FROM S_SaleDetail d WHERE d.SaleID = %8.SaleID) x WHERE SaleDay = %9")
                       .arg(sign, d.amountLine, d.amount, d.pointLine, d.points, d.pieceLine,
                            d.pieces, r, day);
    return statements;
}

// A sale line (r) added to or taken off its sale's day; a line of no sale
// counts nowhere, as in the statistics' join.
QStringList lineStatements(const Database &db, const QString &r, const QString &sign)
{
    // The day comes from the line's sale; a line whose sale is missing or has no date gives a NULL
    // day and updates no row.
    const LineTerms l = lineTerms(r);
    return { QStringLiteral("UPDATE VxrDaySales SET AmountLines = AmountLines %1 %2, Amount = "
                            "Amount %1 %3, PointLines = PointLines %1 %4, Points = Points %1 %5, "
                            "PieceLines = PieceLines %1 %6, Pieces = Pieces %1 %7 WHERE SaleDay = "
                            "(SELECT %8 FROM S_Sale s WHERE s.SaleID = %9.SaleID)")
                     .arg(sign, l.amountLine, l.amount, l.pointLine, l.points, l.pieceLine,
                          l.pieces, dayOf(db, QStringLiteral("s.SaleDate")), r) };
}

// One return and its refund added to or taken off the day of its ReturnDate, with the same day-row
// rule as sales.
QStringList returnStatements(const Database &db, const QString &r, const QString &sign)
{
    const QString moment = r + QStringLiteral(".ReturnDate");
    const QString day = dayOf(db, moment);
    QStringList statements;
    if (sign == QLatin1String("+"))
        statements << ensureDay(day, moment);
    statements << QStringLiteral("UPDATE VxrDaySales SET Returns = Returns %1 1, ReturnAmount = "
                                 "ReturnAmount %1 %2 WHERE SaleDay = %3")
                          .arg(sign, refundOf(r), day);
    return statements;
}

// One base table kept in the summary, with the function that writes its trigger statements for a
// row alias and a sign.
struct Kept
{
    const char *name; // of the triggers
    const char *table;
    const char *changed; // the columns whose update moves figures
    QStringList (*statements)(const Database &, const QString &, const QString &);
};

const Kept kKept[] = {
    { "vxr_day_sale", "S_Sale", "SaleID, SaleDate", saleStatements },
    { "vxr_day_line", "S_SaleDetail", "SaleID, ProSalePrice, ProShuliang, ProJifen",
      lineStatements },
    { "vxr_day_return", "S_Return", "ReturnDate, PriceAll", returnStatements },
};

// Each table gets statements for new with "+" and old with "-"; an update is handled as taking the
// old row off and then adding the new one.
void createTriggers(const Database &db)
{
    for (const Kept &k : kKept) {
        const QString name = QString::fromLatin1(k.name);
        const QString table = QString::fromLatin1(k.table);
        const QString changed = QString::fromLatin1(k.changed);
        const QStringList added = k.statements(db, QStringLiteral("new"), QStringLiteral("+"));
        const QStringList taken = k.statements(db, QStringLiteral("old"), QStringLiteral("-"));
        // IF NOT EXISTS keeps triggers that are already there unchanged, even when their
        // statements would now be written differently.
        if (db.dialect().isSqlite()) {
            const auto body = [](const QStringList &statements) -> QString {
                return statements.join(QStringLiteral("; ")) + QStringLiteral(";");
            };
            execute(db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ai AFTER INSERT ON %2 BEGIN %3 "
                                   "END")
                            .arg(name, table, body(added)));
            execute(db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ad AFTER DELETE ON %2 BEGIN %3 "
                                   "END")
                            .arg(name, table, body(taken)));
            // Fires only when the UPDATE names one of the changed columns; the old figures come
            // off first, so moving a sale to another date moves its totals from the old day to the
            // new one.
            execute(db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_au AFTER UPDATE OF %2 ON %3 "
                                   "BEGIN %4 END")
                            .arg(name, changed, table, body(taken + added)));
            continue;
        }
        const auto body = [](const QStringList &statements) -> QString {
            return statements.join(QStringLiteral("; ")) + QStringLiteral(";");
        };
        // One function per table: INSERT runs only the added statements, DELETE only the taken
        // ones, UPDATE both in that order. The result of an AFTER row trigger is ignored, hence
        // RETURN NULL.
        execute(db,
                QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger AS $$ BEGIN "
                               "IF TG_OP <> 'INSERT' THEN %2 END IF; "
                               "IF TG_OP <> 'DELETE' THEN %3 END IF; "
                               "RETURN NULL; END $$ LANGUAGE plpgsql")
                        .arg(name, body(taken), body(added)));
        // Dropped and made again because CREATE TRIGGER without IF NOT EXISTS fails on an existing
        // trigger; the function itself is replaced in place.
        execute(db, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table));
        execute(db,
                QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE OF %2 ON %3 "
                               "FOR EACH ROW EXECUTE FUNCTION %1()")
                        .arg(name, changed, table));
    }
}

// The figures of every day (or of the days of a range) from the base tables.
QString baseFigures(const Database &db, bool inRange)
{
    // Three parts in a UNION ALL, namely sale counts, line sums through the join and return counts
    // with refunds, each grouped by day and then summed into one row per day. The inner join
    // leaves out lines of no sale, as the line trigger does. With inRange, :from is inclusive and
    // :to exclusive.
    const QString sold = dayOf(db, QStringLiteral("s.SaleDate"));
    const QString returned = dayOf(db, QStringLiteral("r.ReturnDate"));
    const QString saleRange =
            inRange ? QStringLiteral(" AND s.SaleDate >= :from AND s.SaleDate < :to") : QString();
    const QString returnRange = inRange
            ? QStringLiteral(" AND r.ReturnDate >= :from AND r.ReturnDate < :to")
            : QString();
    const LineTerms d = lineTerms(QStringLiteral("d"));
    return QStringLiteral(
                   "SELECT SaleDay, SUM(Sales) AS Sales, SUM(AmountLines) AS AmountLines, "
                   "SUM(Amount) AS Amount, SUM(PointLines) AS PointLines, SUM(Points) AS Points, "
                   "SUM(PieceLines) AS PieceLines, SUM(Pieces) AS Pieces, SUM(Returns) AS "
                   "Returns, SUM(ReturnAmount) AS ReturnAmount FROM ("
                   "SELECT %1 AS SaleDay, COUNT(*) AS Sales, 0 AS AmountLines, 0 AS Amount, 0 AS "
                   "PointLines, 0 AS Points, 0 AS PieceLines, 0 AS Pieces, 0 AS Returns, 0 AS "
                   "ReturnAmount FROM S_Sale s WHERE s.SaleDate IS NOT NULL%3 GROUP BY %1 "
                   "UNION ALL SELECT %1, 0, SUM(%5), SUM(%6), SUM(%7), SUM(%8), SUM(%9), "
                   "SUM(%10), 0, 0 FROM S_Sale s JOIN S_SaleDetail d ON d.SaleID = s.SaleID "
                   "WHERE s.SaleDate IS NOT NULL%3 GROUP BY %1 "
                   "UNION ALL SELECT %2, 0, 0, 0, 0, 0, 0, 0, COUNT(*), SUM(%11) FROM S_Return r "
                   "WHERE r.ReturnDate IS NOT NULL%4 GROUP BY %2"
                   ") t GROUP BY SaleDay")
            .arg(sold, returned, saleRange, returnRange, d.amountLine, d.amount, d.pointLine,
                 d.points, d.pieceLine, d.pieces, refundOf(QStringLiteral("r")));
}

// A whole number as either engine gives it: the file engine as an integer,
// PostgreSQL's sums as NUMERIC text.
qint64 wholeOf(const QVariant &v)
{
    // The PostgreSQL text keeps only its digits before the point: "12345.000" gives 12345.
    const int type = v.metaType().id();
    if (type == QMetaType::LongLong || type == QMetaType::Int)
        return v.toLongLong();
    return v.toString().section(QLatin1Char('.'), 0, 0).toLongLong();
}

QList<DayFigures> readFigures(Query &q)
{
    // The day, then the columns in the table's order, read by position: a year
    // is thousands of values, and looking each up by name and reading it
    // through its text cost more than the reading itself.
    QList<DayFigures> days;
    // Columns are read by position, so a query passed in must select the day first and then the
    // counters in kColumns order.
    while (q.next()) {
        DayFigures f;
        f.day = Dialect::toDate(q.value(0));
        f.sales = wholeOf(q.value(1));
        f.amountLines = wholeOf(q.value(2));
        // The stored ten-thousandths are handed to Money::fromUnits as they are.
        f.amount = Money::fromUnits(wholeOf(q.value(3)));
        f.pointLines = wholeOf(q.value(4));
        f.points = wholeOf(q.value(5));
        f.pieceLines = wholeOf(q.value(6));
        f.pieces = wholeOf(q.value(7));
        f.returns = wholeOf(q.value(8));
        f.returnAmount = Money::fromUnits(wholeOf(q.value(9)));
        days.append(f);
    }
    return days;
}

// Each query fed here yields at most one row per day, so no entry is overwritten.
QMap<QDate, DayFigures> byDay(const QList<DayFigures> &days)
{
    QMap<QDate, DayFigures> map;
    for (const DayFigures &d : days)
        map.insert(d.day, d);
    return map;
}

} // namespace

// The day is TEXT on SQLite and DATE on PostgreSQL; each counter is BIGINT NOT NULL DEFAULT 0, so
// a row made by ensureDay starts at zero. The rebuild at the end also runs when the table already
// existed.
void create(const Database &db)
{
    const QString day = db.dialect().isSqlite() ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    QString columns;
    for (const char *column : kColumns)
        columns += QStringLiteral(", %1 BIGINT NOT NULL DEFAULT 0").arg(QLatin1String(column));
    execute(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS VxrDaySales (SaleDay %1 NOT NULL PRIMARY "
                           "KEY%2)")
                    .arg(day, columns));
    createTriggers(db);
    rebuild(db);
}

void rebuild(const Database &db)
{
    // The delete and the refill are committed together by tx.commit.
    Transaction tx(db);
    execute(db, QStringLiteral("DELETE FROM VxrDaySales"));
    QStringList columns;
    for (const char *column : kColumns)
        columns << QString::fromLatin1(column);
    // The column list follows kColumns, the order in which baseFigures selects its sums.
    execute(db,
            QStringLiteral("INSERT INTO VxrDaySales (SaleDay, %1) ")
                            .arg(columns.join(QStringLiteral(", ")))
                    + baseFigures(db, false));
    tx.commit();
}

QList<QDate> check(const Database &db)
{
    Query kept(db,
               QStringLiteral("SELECT SaleDay, Sales, AmountLines, Amount, PointLines, Points, "
                              "PieceLines, Pieces, Returns, ReturnAmount FROM VxrDaySales"));
    kept.exec();
    const QMap<QDate, DayFigures> summary = byDay(readFigures(kept));
    Query base(db, baseFigures(db, false));
    base.exec();
    const QMap<QDate, DayFigures> truth = byDay(readFigures(base));
    QList<QDate> differ;
    // Keys of both maps put together, then sorted and deduplicated so each day is compared once.
    QList<QDate> days = summary.keys() + truth.keys();
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // A day missing from one side is compared as none of that day.
    for (const QDate &d : days) {
        // A day whose sales were all deleted keeps a row of zeros.
        if (summary.value(d, DayFigures::none(d)) != truth.value(d, DayFigures::none(d)))
            differ.append(d);
    }
    return differ;
}

QList<DayFigures> read(const Database &db, const QDate &first, const QDate &last)
{
    // Both ends inclusive, ordered by day; days without a row are simply absent.
    Query q(db,
            QStringLiteral("SELECT SaleDay, Sales, AmountLines, Amount, PointLines, Points, "
                           "PieceLines, Pieces, Returns, ReturnAmount FROM VxrDaySales "
                           "WHERE SaleDay >= :first AND SaleDay <= :last ORDER BY SaleDay"));
    q.bindDate(QStringLiteral(":first"), first).bindDate(QStringLiteral(":last"), last).exec();
    return readFigures(q);
}

QList<DayFigures> fromBaseTables(const Database &db, const QDate &first, const QDate &last)
{
    // :from is midnight of first and :to midnight after last, so every moment of last is counted;
    // first equal to last covers that single day.
    Query q(db, baseFigures(db, true) + QStringLiteral(" ORDER BY SaleDay"));
    q.bindDateTime(QStringLiteral(":from"), QDateTime(first, QTime(0, 0)))
            .bindDateTime(QStringLiteral(":to"), QDateTime(last.addDays(1), QTime(0, 0)))
            .exec();
    return readFigures(q);
}

} // namespace daysummary
} // namespace vxr
