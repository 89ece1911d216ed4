#include "DayTenders.h"

#include "Database.h"
#include "Dialect.h"
#include "MemberBalances.h"
#include "Query.h"
#include "TenderKinds.h"
#include "Transaction.h"

#include <QMap>

#include <algorithm>
#include <tuple>

namespace vxr {
namespace daytenders {

namespace {

// Where the ledger says a posting from before the tender rows was paid: the
// first tender of the kind, named only when read.
const QString kCashPart = QStringLiteral("-1");
const QString kCardPart = QStringLiteral("-2");

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString saleKind()
{
    return quoted(payment::Sale);
}

QString returnKind()
{
    return quoted(payment::Return);
}

// Amounts in ten-thousandths, so that sums stay exact on the file engine too;
// a missing amount adds nothing, as in a sum.
QString units(const QString &amount)
{
    return QStringLiteral("COALESCE(CAST(ROUND(%1*10000) AS BIGINT), 0)").arg(amount);
}

// What a sale's ledger rows took from the card (negative), in ten-thousandths.
QString ledgerUnits(const QString &saleId)
{
    return QStringLiteral("COALESCE((SELECT SUM(%1) FROM User_Ledger l WHERE l.SaleID = %2 AND "
                          "l.Kind IN (%3, %4)), 0)")
            .arg(units(QStringLiteral("l.ChuZhiChange")), saleId, quoted(ledger::Sale),
                 quoted(ledger::RetailSale));
}

// Adds an amount to a day's row, making the row when there is none. The
// source ends in a WHERE clause (also so that the file engine reads the
// conflict clause as the insert's).
QString addTo(const QString &day, const QString &kind, const QString &tender, const QString &amount,
              const QString &source)
{
    return QStringLiteral("INSERT INTO VxrDayTenders (SaleDay, Kind, PayTypeID, Amount) SELECT "
                          "%1, %2, %3, %4 %5 ON CONFLICT (SaleDay, Kind, PayTypeID) DO UPDATE "
                          "SET Amount = VxrDayTenders.Amount + excluded.Amount")
            .arg(day, kind, tender, amount, source);
}

QString dayOf(const Database &db, const QString &moment)
{
    return db.dialect().dayOf(moment);
}

// A sale (alias a) that has no tender rows of its own counts as the ledger
// says: the card part, and the rest of its amount in cash. `from` leads up to
// the conditions on a; `others` narrows the tender rows looked for.
QStringList saleWithoutRows(const Database &db, const QString &sign, const QString &a,
                            const QString &from, const QString &others)
{
    const QString where =
            QStringLiteral("%1 %2.SaleDate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM S_PayDetail "
                           "p WHERE p.SaleID = %2.SaleID AND p.Kind = %3%4)")
                    .arg(from, a, saleKind(), others);
    const QString day = dayOf(db, a + QStringLiteral(".SaleDate"));
    const QString card = ledgerUnits(a + QStringLiteral(".SaleID"));
    return { addTo(day, saleKind(), kCashPart,
                   QStringLiteral("%1(CASE WHEN %2.PriceAll IS NULL THEN 0 ELSE %3 + %4 END)")
                           .arg(sign, a, units(a + QStringLiteral(".PriceAll")), card),
                   where),
             addTo(day, saleKind(), kCardPart, QStringLiteral("%1(-%2)").arg(sign, card), where) };
}

// A return (alias a) without tender rows paid back as it recorded.
QStringList returnWithoutRows(const Database &db, const QString &sign, const QString &a,
                              const QString &from, const QString &others)
{
    const QString where =
            QStringLiteral("%1 %2.ReturnDate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                           "S_PayDetail p WHERE p.ReturnID = %2.ReturnID%3)")
                    .arg(from, a, others);
    const QString day = dayOf(db, a + QStringLiteral(".ReturnDate"));
    return {
        addTo(day, returnKind(), kCardPart,
              QStringLiteral("%1(-%2)").arg(sign, units(a + QStringLiteral(".CardRefund"))), where),
        addTo(day, returnKind(), kCashPart,
              QStringLiteral("%1(-%2)").arg(sign, units(a + QStringLiteral(".CashRefund"))), where)
    };
}

QString negated(const QString &sign)
{
    return sign.isEmpty() ? QStringLiteral("-") : QString();
}

// What a trigger adds (sign "") or takes off (sign "-") for row r; `others`
// leaves the row itself out where the other tender rows are looked for.
struct Kept
{
    const char *name; // of the triggers
    const char *table;
    const char *changed; // the columns whose update moves figures
    const char *key; // the row's own key
    bool rowByRow; // on the server: before each row, seeing the statement's earlier rows
    QStringList (*statements)(const Database &, const QString &r, const QString &sign,
                              const QString &others);
};

// A tender row counts on its own day. The first row of a sale or a return
// replaces what the ledger said of it; the last one gone brings it back.
QStringList tenderRowStatements(const Database &db, const QString &r, const QString &sign,
                                const QString &)
{
    return { addTo(dayOf(db, r + QStringLiteral(".PayDate")), r + QStringLiteral(".Kind"),
                   r + QStringLiteral(".PayTypeID"), sign + units(r + QStringLiteral(".Amount")),
                   QStringLiteral("WHERE %1.Kind IN (%2, %3) AND %1.PayDate IS NOT NULL")
                           .arg(r, saleKind(), returnKind())) };
}

QStringList tenderRowSwitches(const Database &db, const QString &r, const QString &sign,
                              const QString &others)
{
    return saleWithoutRows(db, negated(sign), QStringLiteral("s"),
                           QStringLiteral("FROM S_Sale s WHERE %1.Kind = %2 AND s.SaleID = "
                                          "%1.SaleID AND")
                                   .arg(r, saleKind()),
                           others)
            + returnWithoutRows(
                    db, negated(sign), QStringLiteral("x"),
                    QStringLiteral("FROM S_Return x WHERE x.ReturnID = %1.ReturnID AND").arg(r),
                    others);
}

QStringList saleStatements(const Database &db, const QString &r, const QString &sign,
                           const QString &)
{
    return saleWithoutRows(db, sign, r, QStringLiteral("WHERE"), QString());
}

QStringList ledgerStatements(const Database &db, const QString &r, const QString &sign,
                             const QString &)
{
    const QString where =
            QStringLiteral("FROM S_Sale s WHERE %1.Kind IN (%2, %3) AND s.SaleID = %1.SaleID AND "
                           "s.SaleDate IS NOT NULL AND NOT EXISTS (SELECT 1 FROM S_PayDetail p "
                           "WHERE p.SaleID = s.SaleID AND p.Kind = %4)")
                    .arg(r, quoted(ledger::Sale), quoted(ledger::RetailSale), saleKind());
    const QString day = dayOf(db, QStringLiteral("s.SaleDate"));
    const QString change = units(r + QStringLiteral(".ChuZhiChange"));
    return { addTo(day, saleKind(), kCashPart, sign + change,
                   where + QStringLiteral(" AND s.PriceAll IS NOT NULL")),
             addTo(day, saleKind(), kCardPart, negated(sign) + change, where) };
}

QStringList returnStatements(const Database &db, const QString &r, const QString &sign,
                             const QString &)
{
    return returnWithoutRows(db, sign, r, QStringLiteral("WHERE"), QString());
}

// Every table but the tender rows' own changes only rows that are looked up,
// so its triggers run after the row is written. A tender row's switch looks
// for the other rows of its sale or return, so it must see each row of a
// statement go in one by one: the file engine runs its triggers row by row,
// the server runs it before each row.
const Kept kKept[] = {
    { "vxr_day_tender_row", "S_PayDetail", "Kind, PayTypeID, Amount, PayDate", "PayDetailID", false,
      tenderRowStatements },
    { "vxr_day_tender_switch", "S_PayDetail", "PayDetailID, Kind, SaleID, ReturnID", "PayDetailID",
      true, tenderRowSwitches },
    { "vxr_day_tender_sale", "S_Sale", "SaleID, SaleDate, PriceAll", "SaleID", false,
      saleStatements },
    { "vxr_day_tender_ledger", "User_Ledger", "SaleID, Kind, ChuZhiChange", "LedgerID", false,
      ledgerStatements },
    { "vxr_day_tender_return", "S_Return", "ReturnID, ReturnDate, CardRefund, CashRefund",
      "ReturnID", false, returnStatements },
};

QString body(const QStringList &statements)
{
    return statements.join(QStringLiteral("; ")) + QStringLiteral(";");
}

void createTriggers(const Database &db)
{
    for (const Kept &k : kKept) {
        const QString name = QString::fromLatin1(k.name);
        const QString table = QString::fromLatin1(k.table);
        const QString changed = QString::fromLatin1(k.changed);
        const QString key = QString::fromLatin1(k.key);
        const auto leaveOut = [&key](const QString &rows) {
            return QStringLiteral(" AND p.%1 NOT IN (%2)").arg(key, rows);
        };
        const QString oldKey = QStringLiteral("old.") + key;
        const QString newKey = QStringLiteral("new.") + key;
        const QString bothKeys = oldKey + QStringLiteral(", ") + newKey;
        const bool before = k.rowByRow;
        if (db.dialect().isSqlite()) {
            execute(db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ai AFTER INSERT ON %2 BEGIN %3 "
                                   "END")
                            .arg(name, table,
                                 body(k.statements(db, QStringLiteral("new"), QString(),
                                                   leaveOut(newKey)))));
            execute(db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_ad AFTER DELETE ON %2 BEGIN %3 "
                                   "END")
                            .arg(name, table,
                                 body(k.statements(db, QStringLiteral("old"), QStringLiteral("-"),
                                                   leaveOut(oldKey)))));
            execute(db,
                    QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_au AFTER UPDATE OF %2 ON %3 "
                                   "BEGIN %4 END")
                            .arg(name, changed, table,
                                 body(k.statements(db, QStringLiteral("old"), QStringLiteral("-"),
                                                   leaveOut(bothKeys))
                                      + k.statements(db, QStringLiteral("new"), QString(),
                                                     leaveOut(bothKeys)))));
            continue;
        }
        execute(db,
                QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger AS $$ BEGIN "
                               "IF TG_OP = 'DELETE' THEN %2 ELSIF TG_OP = 'INSERT' THEN %3 ELSE %4 "
                               "END IF; RETURN %5; END $$ LANGUAGE plpgsql")
                        .arg(name,
                             body(k.statements(db, QStringLiteral("old"), QStringLiteral("-"),
                                               leaveOut(oldKey))),
                             body(k.statements(db, QStringLiteral("new"), QString(),
                                               leaveOut(newKey))),
                             body(k.statements(db, QStringLiteral("old"), QStringLiteral("-"),
                                               leaveOut(bothKeys))
                                  + k.statements(db, QStringLiteral("new"), QString(),
                                                 leaveOut(bothKeys))),
                             before ? QStringLiteral("CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE "
                                                     "NEW END")
                                    : QStringLiteral("NULL")));
        execute(db, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table));
        execute(db,
                QStringLiteral("CREATE TRIGGER %1 %2 INSERT OR DELETE OR UPDATE OF %3 ON %4 "
                               "FOR EACH ROW EXECUTE FUNCTION %1()")
                        .arg(name, before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"),
                             changed, table));
    }
}

// The table's rows as the base tables give them, in the table's own form.
QString baseRows(const Database &db)
{
    const QString saleWhere =
            QStringLiteral("FROM S_Sale s WHERE s.SaleDate IS NOT NULL AND NOT EXISTS (SELECT 1 "
                           "FROM S_PayDetail p WHERE p.SaleID = s.SaleID AND p.Kind = %1)")
                    .arg(saleKind());
    const QString returnWhere =
            QStringLiteral("FROM S_Return r WHERE r.ReturnDate IS NOT NULL AND NOT EXISTS "
                           "(SELECT 1 FROM S_PayDetail p WHERE p.ReturnID = r.ReturnID)");
    const QString sold = dayOf(db, QStringLiteral("s.SaleDate"));
    const QString returned = dayOf(db, QStringLiteral("r.ReturnDate"));
    const QString card = ledgerUnits(QStringLiteral("s.SaleID"));
    return QStringLiteral(
                   "SELECT SaleDay, Kind, PayTypeID, SUM(Amount) AS Amount FROM ("
                   "SELECT %1 AS SaleDay, p.Kind AS Kind, p.PayTypeID AS PayTypeID, SUM(%2) AS "
                   "Amount FROM S_PayDetail p WHERE p.Kind IN (%3, %4) AND p.PayDate IS NOT NULL "
                   "GROUP BY %1, p.Kind, p.PayTypeID "
                   "UNION ALL SELECT %5, %3, %6, SUM(CASE WHEN s.PriceAll IS NULL THEN 0 ELSE %7 "
                   "+ %8 END) %9 GROUP BY %5 "
                   "UNION ALL SELECT %5, %3, %10, SUM(-%8) %9 GROUP BY %5 "
                   "UNION ALL SELECT %11, %4, %10, SUM(-%12) %13 GROUP BY %11 "
                   "UNION ALL SELECT %11, %4, %6, SUM(-%14) %13 GROUP BY %11"
                   ") t GROUP BY SaleDay, Kind, PayTypeID")
            .arg(dayOf(db, QStringLiteral("p.PayDate")), units(QStringLiteral("p.Amount")),
                 saleKind(), returnKind(), sold, kCashPart, units(QStringLiteral("s.PriceAll")),
                 card, saleWhere, kCardPart, returned, units(QStringLiteral("r.CardRefund")),
                 returnWhere, units(QStringLiteral("r.CashRefund")));
}

using Key = std::tuple<QDate, QString, qint64>;

// A whole number as either engine gives it (PostgreSQL's sums as NUMERIC
// text); every row is read by position: SaleDay, Kind, PayTypeID, Amount.
qint64 wholeOf(const QVariant &v)
{
    const int type = v.metaType().id();
    if (type == QMetaType::LongLong || type == QMetaType::Int)
        return v.toLongLong();
    return v.toString().section(QLatin1Char('.'), 0, 0).toLongLong();
}

// Rows that add up to nothing are left out: a day whose sales were deleted
// keeps rows of zero.
QMap<Key, qint64> rowsOf(Query &q)
{
    QMap<Key, qint64> rows;
    while (q.next()) {
        const qint64 amount = wholeOf(q.value(3));
        if (amount != 0)
            rows.insert({ Dialect::toDate(q.value(0)), q.value(1).toString(), wholeOf(q.value(2)) },
                        amount);
    }
    return rows;
}

} // namespace

void create(const Database &db)
{
    const QString day = db.dialect().isSqlite() ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    execute(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS VxrDayTenders (SaleDay %1 NOT NULL, Kind "
                           "VARCHAR(10) NOT NULL, PayTypeID BIGINT NOT NULL, Amount BIGINT NOT "
                           "NULL DEFAULT 0, PRIMARY KEY (SaleDay, Kind, PayTypeID))")
                    .arg(day));
    createTriggers(db);
    rebuild(db);
}

void rebuild(const Database &db)
{
    Transaction tx(db);
    execute(db, QStringLiteral("DELETE FROM VxrDayTenders"));
    execute(db,
            QStringLiteral("INSERT INTO VxrDayTenders (SaleDay, Kind, PayTypeID, Amount) ")
                    + baseRows(db));
    tx.commit();
}

QList<QDate> check(const Database &db)
{
    Query kept(db, QStringLiteral("SELECT SaleDay, Kind, PayTypeID, Amount FROM VxrDayTenders"));
    kept.exec();
    const QMap<Key, qint64> summary = rowsOf(kept);
    Query base(db, baseRows(db));
    base.exec();
    const QMap<Key, qint64> truth = rowsOf(base);
    QList<QDate> differ;
    const auto note = [&differ](const QMap<Key, qint64> &one, const QMap<Key, qint64> &other) {
        for (auto it = one.cbegin(); it != one.cend(); ++it)
            if (other.value(it.key()) != it.value())
                differ.append(std::get<0>(it.key()));
    };
    note(summary, truth);
    note(truth, summary);
    std::sort(differ.begin(), differ.end());
    differ.erase(std::unique(differ.begin(), differ.end()), differ.end());
    return differ;
}

QList<DayTender> read(const Database &db, const QDate &first, const QDate &last)
{
    Query q(db,
            QStringLiteral("SELECT v.SaleDay, v.Kind, v.PayTypeID, v.Amount, "
                           "(SELECT MIN(t.PayTypeID) FROM SL_PayType t WHERE t.PayTypeKind = %1) "
                           "AS CashID, (SELECT MIN(t.PayTypeID) FROM SL_PayType t WHERE "
                           "t.PayTypeKind = %2) AS CardID FROM VxrDayTenders v WHERE v.SaleDay "
                           ">= :first AND v.SaleDay <= :last")
                    .arg(int(TenderKind::Cash))
                    .arg(int(TenderKind::StoredValue)));
    q.bindDate(QStringLiteral(":first"), first).bindDate(QStringLiteral(":last"), last).exec();
    QMap<Key, qint64> sums;
    while (q.next()) {
        qint64 tender = wholeOf(q.value(2));
        if (tender == kCashPart.toLongLong())
            tender = wholeOf(q.value(4));
        else if (tender == kCardPart.toLongLong())
            tender = wholeOf(q.value(5));
        sums[{ Dialect::toDate(q.value(0)), q.value(1).toString(), tender }] += wholeOf(q.value(3));
    }
    QList<DayTender> days;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (it.value() != 0)
            days.append({ std::get<0>(it.key()), std::get<1>(it.key()), std::get<2>(it.key()),
                          Money::fromUnits(it.value()) });
    return days;
}

} // namespace daytenders
} // namespace vxr
