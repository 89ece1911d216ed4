// The tenders of every posting on the database: one row per tender used,
// written with the posting and adding up to it; refusals that leave nothing;
// refunds to the tender a sale was paid with; two tills at once; a database
// from before the rows brought up by the upgrade.

#include "PostedSales.h"
#include "ShopFixture.h"
#include "TwoTills.h"
#include "data/DayTenders.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Schema.h"
#include "data/UserError.h"
#include "members/TopUp.h"
#include "returns/SaleReturns.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"
#include "till/ReceiptLayout.h"
#include "till/SaleRecords.h"
#include "till/Tenders.h"

#include <QMap>
#include <QTest>

#include <tuple>

using namespace vxr;
using namespace vxr::test;

namespace {

// The rows of one posting, in the order of the list: "tender amount" and the
// reference after them when there is one.
QStringList rowsOf(const Database &db, const QString &column, qint64 id, const QString &kind)
{
    // The column name is pasted into the statement text rather than bound, so callers pass a fixed
    // column such as SaleID or ReturnID. Rows come out in tender list order and then in the order
    // written, which is why the expected lists put cash before the card whatever order a caller
    // named them in.
    Query q(db,
            QStringLiteral("select t.PayTypeName, p.Amount, p.PayRef from S_PayDetail p join "
                           "SL_PayType t on t.PayTypeID = p.PayTypeID where p.%1 = :id and "
                           "p.Kind = :kind order by t.PayTypeOrder, p.PayDetailID")
                    .arg(column));
    // Both the posting id and the kind are bound. A sale and a return sharing one id therefore
    // never mix their rows.
    q.bind(QStringLiteral(":id"), id).bind(QStringLiteral(":kind"), kind).exec();
    QStringList rows;
    while (q.next()) {
        // The row text has the same shape as asRows builds. Rows from the database and tenders
        // read through the code can then be compared as plain string lists.
        QString row = q.text(QStringLiteral("PayTypeName")) + QLatin1Char(' ')
                + q.money(QStringLiteral("Amount")).toGeneralText();
        // A reference is appended only when present. A row without one ends right after its
        // amount, so "现金 57" and "微信 200 4021" are both valid expected rows.
        if (!q.text(QStringLiteral("PayRef")).isEmpty())
            row += QLatin1Char(' ') + q.text(QStringLiteral("PayRef"));
        rows << row;
    }
    return rows;
}

// Formats in-memory tender amounts exactly as rowsOf formats database rows: name, amount and the
// reference only when it is not empty.
QStringList asRows(const QList<TenderAmount> &amounts)
{
    QStringList rows;
    for (const TenderAmount &a : amounts)
        rows << (a.tender.name + QLatin1Char(' ') + a.amount.toGeneralText()
                 + (a.reference.isEmpty() ? QString() : QLatin1Char(' ') + a.reference));
    return rows;
}

QStringList split(const char *rows)
{
    // Empty parts are skipped, so split("") yields an empty list rather than a list holding one
    // empty string. Data rows rely on this for "no rows".
    return QString::fromUtf8(rows).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Sales whose tender rows do not add up to the amount the sale records.
qint64 salesNotAddingUp(ShopFixture &s)
{
    // A sale with no tender rows at all gives a NULL SUM. The comparison is then not true, so such
    // a sale is not counted here. Only sales whose rows exist but add up to something other than
    // PriceAll count.
    return s.number(QStringLiteral(
            "select count(*) as n from S_Sale s where s.PriceAll <> (select SUM(p.Amount) from "
            "S_PayDetail p where p.SaleID = s.SaleID and p.Kind = '销售')"));
}

// The two bounds enclose every posting the tests make, so reading between them covers the whole
// database.
const QDate kEver(2000, 1, 1);
const QDate kNever(2100, 1, 1);

using DayKey = std::tuple<QDate, QString, qint64>;

// "day kind tender amount", in order of day, kind and tender.
QStringList asTakings(const Database &db, const QMap<DayKey, Money> &sums)
{
    // The tender list is read once. Each key's id is then matched against it by a linear scan.
    const QList<Tender> list = Tenders(db).all();
    QStringList rows;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        // Zero sums are dropped. A day and tender whose sales or refunds net to nothing drops out
        // of the expected list instead of showing "0".
        if (it.value().isZero())
            continue;
        const auto &[day, kind, id] = it.key();
        // An id missing from the tender list still prints, as "#" followed by the id, so a stray
        // row shows up in a mismatch instead of vanishing.
        QString name = QStringLiteral("#%1").arg(id);
        for (const Tender &t : list)
            if (t.id == id)
                name = t.name;
        // QMap iterates its keys in ascending order. The day, kind and tender-id tuple therefore
        // fixes the printed order: day first, then kind, then tender id.
        rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(day.toString(Qt::ISODate), kind, name, it.value().toGeneralText());
    }
    return rows;
}

// The takings per day and tender as kept.
QStringList keptTakings(const Database &db)
{
    // Several stored rows for the same day, kind and tender are added together. The comparison is
    // then against net amounts, not against how many rows are kept.
    QMap<DayKey, Money> sums;
    for (const DayTender &d : daytenders::read(db, kEver, kNever))
        sums[{ d.day, d.kind, d.tenderId }] += d.amount;
    return asTakings(db, sums);
}

// The same added up from the tender rows' view, row by row.
QStringList viewTakings(const Database &db)
{
    // The same takings are rebuilt independently from the tender rows' view, so a kept total that
    // drifts from its rows shows up as a list mismatch.
    Query q(db,
            QStringLiteral("select v.Kind, v.PayTypeID, v.Amount, v.PayDate from ")
                    + Tenders::rowsSql()
                    + QStringLiteral(" v where v.Kind in (:sale, :ret) and v.PayDate >= :from "
                                     "and v.PayDate < :to"));
    // Only sale and return kinds are selected, which leaves top-ups out of the takings. The date
    // range is half-open: from the first bound inclusive up to the second bound exclusive.
    q.bind(QStringLiteral(":sale"), payment::Sale)
            .bind(QStringLiteral(":ret"), payment::Return)
            .bindDateTime(QStringLiteral(":from"), QDateTime(kEver, QTime(0, 0)))
            .bindDateTime(QStringLiteral(":to"), QDateTime(kNever, QTime(0, 0)))
            .exec();
    // Each view row is bucketed by the date part of its pay time. Rows at different times on one
    // day fall into one key.
    QMap<DayKey, Money> sums;
    while (q.next())
        sums[{ Dialect::toDateTime(q.value(QStringLiteral("PayDate"))).date(),
               q.text(QStringLiteral("Kind")), q.integer(QStringLiteral("PayTypeID")) }] +=
                q.money(QStringLiteral("Amount"));
    return asTakings(db, sums);
}

} // namespace

class TestTenders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newShopHasTheTenders();
    void salePaidByTender_data();
    void salePaidByTender();
    void refusedPaymentWritesNothing_data();
    void refusedPaymentWritesNothing();
    void partsOfAPayment_data();
    void partsOfAPayment();
    void topUpByTender();
    void returnsPayBackByTender();
    void twoTillsPostingAtOnce();
    void upgradeReadsOlderPostingsAsTheLedgerSays();
    void takingsPerDayKeptAsTheRowsSay_data();
    void takingsPerDayKeptAsTheRowsSay();
    void takingsPerDayCheckedAndRebuilt();
};

// Checks the seeded tender list, the two built-in kinds, the tenders offered as "other", and that
// posted tender rows refuse change.
void TestTenders::newShopHasTheTenders()
{
    ShopFixture s;
    const Tenders tenders(s.db());
    QStringList names;
    for (const Tender &t : tenders.all())
        names << t.name;
    // All five tenders are seeded in list order, and cash and the stored-value card lead the list.
    QCOMPARE(names, QString::fromUtf8("现金 储值卡 银行卡 微信 支付宝").split(QLatin1Char(' ')));
    QCOMPARE(tenders.cash().kind, TenderKind::Cash);
    QCOMPARE(tenders.storedValue().kind, TenderKind::StoredValue);
    names.clear();
    // offered() leaves out cash and the stored-value card. Only the three remaining tenders can be
    // chosen as the other tender of a payment.
    for (const Tender &t : tenders.offered())
        names << t.name;
    QCOMPARE(names, QString::fromUtf8("银行卡 微信 支付宝").split(QLatin1Char(' ')));
    // The rows are only ever added.
    PostedSales(s).memberSale(QStringLiteral("8001"), QStringLiteral("10x1@0"), "0");
    // A posting is made first so the table holds a row. Both the update and the delete must then
    // be rejected by the database itself with a DbError.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             s.t.exec(QStringLiteral("update S_PayDetail set Amount = 1")));
    QVERIFY_THROWS_EXCEPTION(DbError, s.t.exec(QStringLiteral("delete from S_PayDetail")));
}

// Each case is added twice, once for the member till and once for the retail till. Both paths must
// write identical tender rows.
void TestTenders::salePaidByTender_data()
{
    QTest::addColumn<bool>("retail");
    QTest::addColumn<QString>("fromCard");
    // "otherAmount" is the amount put on that tender. "fromCard" is the part taken from the
    // stored-value card, as text for money().
    QTest::addColumn<QString>("other"); // the other tender, empty for none
    QTest::addColumn<QString>("otherAmount");
    QTest::addColumn<QString>("cash"); // handed over
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("storedValueAfter");

    // Member 8001 holds 300 on the card; the sale comes to 357.
    for (const bool retail : { false, true }) {
        const char *till = retail ? "retail: " : "member: ";
        // Cash alone: 400 is handed over for 357 due. Only the 357 kept is written, so the 43 of
        // change never reaches a row, and the card stays at 300.
        QTest::addRow("%s%s", till, "cash only") << retail << "0"
                                                 << ""
                                                 << "0"
                                                 << "400" << split("现金 357") << "300";
        QTest::addRow("%s%s", till, "card and cash")
                << retail << "100"
                << ""
                << "0"
                << "257" << split("现金 257,储值卡 100") << "200";
        // 100 from the card leaves 257, which WeChat covers exactly, so no cash row appears. The
        // card falls from 300 to 200.
        QTest::addRow("%s%s", till, "card and WeChat")
                << retail << "100"
                << "微信"
                << "257"
                << "0" << split("储值卡 100,微信 257 4021") << "200";
        // 200 by WeChat leaves 157. 200 cash is handed over, so the cash row records 157 and the
        // 43 of change is taken from cash, never from WeChat.
        QTest::addRow("%s%s", till, "WeChat and cash, change from cash")
                << retail << "0"
                << "微信"
                << "200"
                << "200" << split("现金 157,微信 200 4021") << "300";
        // 357 = 100 from the card + 200 by WeChat + 57 in cash. The rows are listed in tender
        // order, not in the order they were entered.
        QTest::addRow("%s%s", till, "card, WeChat and cash")
                << retail << "100"
                << "微信"
                << "200"
                << "57" << split("现金 57,储值卡 100,微信 200 4021") << "200";
        // The bank card pays everything. No cash row is written, and the reference travels with
        // the non-cash tender's row.
        QTest::addRow("%s%s", till, "bank card for all")
                << retail << "0"
                << "银行卡"
                << "357"
                << "0" << split("银行卡 357 4021") << "300";
    }
}

void TestTenders::salePaidByTender()
{
    QFETCH(bool, retail);
    QFETCH(QString, fromCard);
    QFETCH(QString, other);
    QFETCH(QString, otherAmount);
    QFETCH(QString, cash);
    QFETCH(QStringList, rows);
    QFETCH(QString, storedValueAfter);

    ShopFixture s;
    PostedSales posted(s);
    // With no other tender, a default TenderAmount is passed. That stands for "no other tender" in
    // both posting paths.
    const TenderAmount paidWith = other.isEmpty()
            ? TenderAmount {}
            : posted.tender(other, qPrintable(otherAmount), QStringLiteral("4021"));
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    // The retail path prices one line at 357 for a known member. The member path posts a 357 line
    // at the stated price. Both must give the same rows.
    const qint64 saleId = retail
            ? posted.retailSale(member, QStringLiteral("1x1@357"), qPrintable(fromCard), 1,
                                paidWith, qPrintable(cash))
            : posted.memberSale(QStringLiteral("8001"), QStringLiteral("357x1@0"),
                                qPrintable(fromCard), 1, paidWith, qPrintable(cash));

    QCOMPARE(rowsOf(s.db(), QStringLiteral("SaleID"), saleId, payment::Sale), rows);
    QCOMPARE(salesNotAddingUp(s), 0LL);
    // Every tender row carries cashier 1 and store 2. The count must match the expected rows, one
    // row per tender used.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_PayDetail where AdminID = 1 and "
                                     "StoreID = 2")),
             qint64(rows.size()));
    // The card balance after the sale is 300 less the card part, for example 300 − 100 = 200.
    QCOMPARE(posted.balances(member).storedValue, money(qPrintable(storedValueAfter)));

    // The sale read back for its receipt: the same tenders, the cash after
    // the change, and the card's balance left when the card paid.
    const PostedSale sale = SaleRecords(s.db()).read(saleId);
    QCOMPARE(asRows(sale.tenders), rows);
    Money cashKept;
    // mid(3) drops the two-character cash name and its space and keeps the amount. With no cash
    // row, cashKept stays default-constructed.
    for (const QString &row : rows)
        if (row.startsWith(QStringLiteral("现金 ")))
            cashKept = money(qPrintable(row.mid(3)));
    QCOMPARE(sale.cashPaid(), cashKept);
    // The receipt is laid out at a fixed time so its lines do not depend on the clock.
    const ReceiptLayout receipt =
            ReceiptLayout::layoutOf(sale, s.settings, ReceiptLayout::requestOf(sale, false),
                                    QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    QStringList printed;
    // simplified() collapses the layout's padding, so a line can be matched as "caption amount"
    // with single spaces.
    for (const ReceiptLine &line : receipt.lines())
        printed << line.text.simplified();
    // Cash alone keeps the described cash line only; more than cash lists
    // every tender under it.
    const bool cashAlone = rows.size() == 1 && rows[0].startsWith(QStringLiteral("现金"));
    // When cash is the only tender, only the described cash line mentions cash. Otherwise there is
    // that line plus the cash tender row under it, if cash was one of the tenders.
    QCOMPARE(printed.filter(QStringLiteral("现金")).size(),
             cashAlone ? 1 : 1 + rows.filter(QStringLiteral("现金")).size());
    // With cash alone the loop runs over an empty list. Otherwise each tender must print with its
    // reference in full-width brackets after the name.
    for (const TenderAmount &t : cashAlone ? QList<TenderAmount>() : sale.tenders) {
        const QString caption = t.reference.isEmpty()
                ? t.tender.name
                : t.tender.name + QStringLiteral("（") + t.reference + QStringLiteral("）");
        QVERIFY2(printed.contains(caption + QLatin1Char(' ') + t.amount.toGeneralText()),
                 qPrintable(caption));
    }
    // The card's remaining balance is printed exactly when the card paid a part. "0" from the card
    // means no balance line.
    QCOMPARE(printed.contains(QStringLiteral("储值卡余额 ") + storedValueAfter),
             fromCard != QStringLiteral("0"));
}

// Each case is refused before anything is written, and the error message is compared in full.
void TestTenders::refusedPaymentWritesNothing_data()
{
    QTest::addColumn<QString>("fromCard");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("otherAmount");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("message");

    // 357 due; 8001 holds 300.
    QTest::newRow("WeChat above what the card leaves")
            << "100"
            << "微信"
            << "300"
            << ""
            << "0"
            << "收付款方式中所输入的微信金额[300]不能大于尚需支付的金额[257]!";
    // The bank card at 400 exceeds the 357 still due with nothing taken from the card.
    QTest::newRow("bank card above the amount due")
            << "0"
            << "银行卡"
            << "400"
            << ""
            << "0"
            << "收付款方式中所输入的银行卡金额[400]不能大于尚需支付的金额[357]!";
    // Cash is not in the offered list, so choosing it as the other tender is refused as an unknown
    // tender.
    QTest::newRow("cash is no other tender") << "0"
                                             << "现金"
                                             << "100"
                                             << ""
                                             << "257"
                                             << "所选的支付方式不在支付方式表中，请重新选择。";
    // 51 characters is one above the limit named in the message. The reference alone causes the
    // refusal, since 100 by WeChat and 257 in cash would cover 357.
    QTest::newRow("reference of 51 characters") << "0"
                                                << "微信"
                                                << "100" << QString(51, QLatin1Char('7')) << "257"
                                                << "参考号最多50个字，请缩短后再保存。";
    // 100 + 200 + 50 = 350, short of 357, so the amount received is refused.
    QTest::newRow("not enough with WeChat") << "100"
                                            << "微信"
                                            << "200"
                                            << ""
                                            << "50"
                                            << "收款方式中实收金额必须大于等于应收金额!";
}

void TestTenders::refusedPaymentWritesNothing()
{
    QFETCH(QString, fromCard);
    QFETCH(QString, other);
    QFETCH(QString, otherAmount);
    QFETCH(QString, reference);
    QFETCH(QString, cash);
    QFETCH(QString, message);

    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    // One fixture serves both tills. The counts after each refusal stay zero, so the second pass
    // starts from exactly the same state as the first.
    for (const bool retail : { false, true }) {
        // The tender is built inside the loop, so each pass gets a fresh TenderAmount.
        const TenderAmount paidWith = posted.tender(other, qPrintable(otherAmount), reference);
        try {
            if (retail)
                posted.retailSale(member, QStringLiteral("1x1@357"), qPrintable(fromCard), 1,
                                  paidWith, qPrintable(cash));
            else
                posted.memberSale(QStringLiteral("8001"), QStringLiteral("357x1@0"),
                                  qPrintable(fromCard), 1, paidWith, qPrintable(cash));
            // Reaching this line means the posting was accepted, which this test forbids.
            QFAIL("posted");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), message);
        }
        // A refused payment leaves no sale and no tender row behind, and the card keeps its 300.
        QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Sale")), 0LL);
        QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_PayDetail")), 0LL);
        QCOMPARE(posted.balances(member).storedValue, money("300"));
    }
}

// The writer of the tender rows keeps its own limits whatever a caller checked
// first: no negative part, the card never above the amount, the other tender
// never above what the card leaves; the rest is cash.
void TestTenders::partsOfAPayment_data()
{
    // Calls ofPayment directly, without a posting, to check the limits it enforces on its own.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("fromCard");
    QTest::addColumn<QString>("wechat");
    QTest::addColumn<QStringList>("parts"); // empty: refused with the message
    QTest::addColumn<QString>("message");

    QTest::newRow("card, WeChat and cash") << "357"
                                           << "100"
                                           << "200" << split("现金 57,储值卡 100,微信 200") << "";
    // 357 − 100 = 257. WeChat at exactly that amount is accepted and leaves no cash part.
    QTest::newRow("WeChat takes exactly what the card leaves")
            << "357"
            << "100"
            << "257" << split("储值卡 100,微信 257") << "";
    // One cent over what the card leaves is already refused, and the message shows both amounts.
    QTest::newRow("WeChat a cent above what the card leaves")
            << "357"
            << "100"
            << "257.01" << QStringList()
            << "收付款方式中所输入的微信金额[257.01]不能大于尚需支付的金额[257]!";
    QTest::newRow("card above the amount")
            << "357"
            << "357.01"
            << "0" << QStringList() << "储值卡金额不能大于应收金额！";
    // A negative card part is not passed through. It ends in the same "amount received" refusal as
    // a short payment.
    QTest::newRow("negative card")
            << "357"
            << "-10"
            << "0" << QStringList() << "收款方式中实收金额必须大于等于应收金额!";
    QTest::newRow("negative WeChat")
            << "357"
            << "0"
            << "-10" << QStringList() << "收款方式中实收金额必须大于等于应收金额!";
}

void TestTenders::partsOfAPayment()
{
    QFETCH(QString, amount);
    QFETCH(QString, fromCard);
    QFETCH(QString, wechat);
    QFETCH(QStringList, parts);
    QFETCH(QString, message);

    ShopFixture s;
    // The WeChat amount varies per case. Every other argument is fixed, so each case isolates one
    // limit.
    const TenderAmount other = PostedSales(s).tender(QStringLiteral("微信"), qPrintable(wechat));
    const Tenders tenders(s.db());
    // An empty expected list means the call must throw a Refusal. A non-empty one means it must
    // return exactly those parts.
    if (parts.isEmpty()) {
        try {
            tenders.ofPayment(money(amount), money(fromCard), other);
            QFAIL("accepted");
        } catch (const Refusal &e) {
            QCOMPARE(e.message(), message);
        }
    } else {
        QCOMPARE(asRows(tenders.ofPayment(money(amount), money(fromCard), other)), parts);
    }
}

// Top-ups are paid by tender with their own list, and each writes one row linked to the ledger
// entry it funded.
void TestTenders::topUpByTender()
{
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8003"));
    const TopUp topUp(s.db());
    QStringList names;
    for (const Tender &t : topUp.tenders())
        names << t.name;
    // The top-up list holds cash and the offered tenders but not the stored-value card itself.
    QCOMPARE(names, QString::fromUtf8("现金 银行卡 微信 支付宝").split(QLatin1Char(' ')));

    // The reference is given with surrounding spaces and is read back trimmed, as the expected row
    // shows.
    posted.topUp(member, "200", 1,
                 posted.tender(QStringLiteral("支付宝"), "200", QStringLiteral(" 2026031400077 ")));
    // With no tender given, the top-up is paid in cash with no reference. The expected row
    // therefore has two spaces between the cash name and the cashier.
    posted.topUp(member, "50", 2);
    Query q(s.db(),
            QStringLiteral("select l.ChuZhiChange, p.Amount, t.PayTypeName, p.PayRef, p.AdminID "
                           "from User_Ledger l join S_PayDetail p on p.LedgerID = l.LedgerID "
                           "join SL_PayType t on t.PayTypeID = p.PayTypeID where p.Kind = '充值' "
                           "order by p.PayDetailID"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(q.money(QStringLiteral("ChuZhiChange")).toGeneralText(),
                             q.money(QStringLiteral("Amount")).toGeneralText(),
                             q.text(QStringLiteral("PayTypeName")),
                             q.text(QStringLiteral("PayRef")))
                        .arg(q.integer(QStringLiteral("AdminID")));
    // Each row shows the ledger's card change, the row amount, the tender, the reference and the
    // cashier, in the order written.
    QCOMPARE(rows,
             QStringList({ QStringLiteral("200 200 支付宝 2026031400077 1"),
                           QStringLiteral("50 50 现金  2") }));
    // 300 was topped up in total, 200 and 50, so the expected balance of 350 starts from 100.
    QCOMPARE(posted.balances(member).storedValue, money("350"));

    // The card's own stored value pays for no top-up; nothing is written.
    try {
        // Paying a top-up from the card is refused as an unknown tender. The balance and the row
        // count stay as they were.
        posted.topUp(member, "10", 1, posted.tender(QStringLiteral("储值卡"), "10"));
        QFAIL("topped up from the card");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), QStringLiteral("所选的支付方式不在支付方式表中，请重新选择。"));
    }
    QCOMPARE(posted.balances(member).storedValue, money("350"));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_PayDetail")), 2LL);

    // A tender hidden from the list is offered no more; what it took keeps its name.
    s.t.exec(QStringLiteral("update SL_PayType set PayTypeShow = 0 where PayTypeName = '支付宝'"));
    names.clear();
    for (const Tender &t : topUp.tenders())
        names << t.name;
    // Hiding a tender removes it from the top-up list at once, through the same topUp object, so
    // the list is read anew on each call.
    QCOMPARE(names, QString::fromUtf8("现金 银行卡 微信").split(QLatin1Char(' ')));
    // Takings still name the hidden tender. Rows already written keep their tender, and only new
    // choices are narrowed.
    const QList<TenderTakings> takings = Tenders(s.db()).takings(
            QDateTime(QDate(2026, 3, 14), QTime(0, 0)), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    QCOMPARE(takings.size(), 2);
    QCOMPARE(takings[0].tender.name, QStringLiteral("现金"));
    QCOMPARE(takings[0].topUps, money("50"));
    QCOMPARE(takings[1].tender.name, QStringLiteral("支付宝"));
    QCOMPARE(takings[1].topUps, money("200"));
}

// Returns pay each tender back up to what it still holds of the sale. When allCash is ticked,
// everything goes back in cash.
void TestTenders::returnsPayBackByTender()
{
    // 8001 (300 on the card) buys two pieces of 150 and one of 57: 100 from
    // the card, 200 by WeChat, 57 in cash.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    const qint64 saleId =
            posted.memberSale(QStringLiteral("8001"), QStringLiteral("150x2@0;57x1@0"), "100", 1,
                              posted.tender(QStringLiteral("微信"), "200", QStringLiteral("W88")));
    const SaleReturns returns(s.db());
    const QList<ReturnableLine> lines = returns.load(saleId).lines;
    // Posts a return of some pieces of one sale line by cashier 1 and gives back the new return
    // id.
    auto giveBack = [&](qint64 detailId, qint64 pieces, bool allCash) {
        ReturnRequest r;
        r.saleId = saleId;
        r.pieces = { { detailId, pieces } };
        r.allCash = allCash;
        return returns.post(r, posted.cashier(1)).returnId;
    };

    // One piece of 150: the card's 100 back to the card, 50 back to the phone.
    qint64 returnId = giveBack(lines[0].saleDetailId, 1, false);
    QCOMPARE(rowsOf(s.db(), QStringLiteral("ReturnID"), returnId, payment::Return),
             split("储值卡 -100,微信 -50 W88"));
    // 300 − 100 paid + 100 refunded leaves the card where it started.
    QCOMPARE(posted.balances(member).storedValue, money("300"));
    // The other piece: the phone still holds 150 of the sale.
    returnId = giveBack(lines[0].saleDetailId, 1, false);
    QCOMPARE(rowsOf(s.db(), QStringLiteral("ReturnID"), returnId, payment::Return),
             split("微信 -150 W88"));
    // The last piece: only the cash is left to pay back.
    returnId = giveBack(lines[1].saleDetailId, 1, false);
    QCOMPARE(rowsOf(s.db(), QStringLiteral("ReturnID"), returnId, payment::Return),
             split("现金 -57"));
    // After every piece is returned, no tender keeps anything of the sale, and the rows for that
    // SaleID sum to zero.
    QVERIFY(Tenders(s.db()).keptOfSale(saleId).isEmpty());
    QCOMPARE(s.number(QStringLiteral("select SUM(Amount) as n from S_PayDetail where SaleID = ")
                      + QString::number(saleId)),
             0LL);

    // All in cash when ticked, whatever the sale was paid with.
    const qint64 second =
            posted.memberSale(QStringLiteral("8001"), QStringLiteral("150x2@0;57x1@0"), "0", 1,
                              posted.tender(QStringLiteral("微信"), "200"));
    ReturnRequest r;
    r.saleId = second;
    r.pieces = { { returns.load(second).lines[0].saleDetailId, 1 } };
    r.allCash = true;
    returnId = returns.post(r, posted.cashier(1)).returnId;
    // With allCash set, the 150 goes back in cash even though WeChat could have covered it.
    QCOMPARE(rowsOf(s.db(), QStringLiteral("ReturnID"), returnId, payment::Return),
             split("现金 -150"));
    // What the shift counts: 57 + 157 in cash less 57 + 150 paid back.
    const QList<TenderTakings> takings = Tenders(s.db()).takings(
            QDateTime(QDate(2026, 3, 14), QTime(0, 0)), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    // Three tenders have takings: cash, card and WeChat.
    QCOMPARE(takings.size(), 3);
    QCOMPARE(takings[0].tender.name, QStringLiteral("现金"));
    // Cash sales are 57 + 157 = 214. Cash refunds are 57 + 150 = 207.
    QCOMPARE(takings[0].sales, money("214"));
    QCOMPARE(takings[0].refunds, money("207"));
    QCOMPARE(takings[1].tender.name, QStringLiteral("储值卡"));
    QCOMPARE(takings[1].refunds, money("100"));
    QCOMPARE(takings[2].tender.name, QStringLiteral("微信"));
    // WeChat took 200 + 200 = 400 and paid back 50 + 150 = 200.
    QCOMPARE(takings[2].sales, money("400"));
    QCOMPARE(takings[2].refunds, money("200"));
    // Refunds are kept as negative amounts under the return kind, and sales as positive ones.
    QCOMPARE(keptTakings(s.db()),
             split("2026-03-14 退货 现金 -207,2026-03-14 退货 储值卡 -100,2026-03-14 退货 微信 "
                   "-200,2026-03-14 销售 现金 214,2026-03-14 销售 储值卡 100,2026-03-14 销售 微信 "
                   "400"));
    QCOMPARE(viewTakings(s.db()), keptTakings(s.db()));
}

// Two tills post concurrently for several rounds, and every sale must still get exactly its own
// rows and balances.
void TestTenders::twoTillsPostingAtOnce()
{
    // Two tills sell to two members at the same moment, round after round,
    // each paid 10 from the card, 20 by WeChat and 5 in cash: every sale gets
    // its own three rows.
    ShopFixture s;
    PostedSales posted(s);
    // Only the tender from this TenderAmount is kept. The amount given here does not matter.
    const Tender wechat = posted.tender(QStringLiteral("微信"), "0").tender;
    const QString cards[] = { QStringLiteral("8001"), QStringLiteral("8004") };
    const qint64 members[] = { posted.memberId(cards[0]), posted.memberId(cards[1]) };
    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        // The callback runs once per till on that till's own database handle. number is 1 or 2 and
        // indexes the cards, members and cashier.
        const QList<TillOutcome> outcomes =
                onTwoTillsAtOnce(s.t, [&](const Database &db, int number) {
                    const QString card = cards[number - 1];
                    NewOrderLine line;
                    line.memberCard = card;
                    line.storeName = QStringLiteral("东门分店");
                    line.brandName = QStringLiteral("森林人");
                    line.categoryName = QStringLiteral("裤子");
                    line.assistantName = QStringLiteral("小李");
                    line.adminId = number;
                    line.productName = QStringLiteral("货品");
                    line.salePrice = money("35");
                    line.listPrice = line.salePrice;
                    line.quantity = 1;
                    PaymentRequest p;
                    p.memberId = members[number - 1];
                    p.storeId = 2;
                    p.enteredCard = card;
                    // Each till adds its own order line first and pays for just that order, so the
                    // two postings never share an order.
                    p.orderIds << OrderBook(db).addLine(line);
                    p.amountDue = money("35");
                    p.storedValue = money("300");
                    p.cardAmount = money("10");
                    // The reference names the till, so a row written under the wrong sale is
                    // detected by the join below.
                    p.other = { wechat, money("20"), QStringLiteral("till %1").arg(number) };
                    p.cash = money("5");
                    SalePosting(db, s.clock).post(p, number);
                });
        // Both tills must commit in every round. A retry or failure on either side fails the
        // round.
        QCOMPARE(outcomes, QList<TillOutcome>(2, TillOutcome::committed()));
    }
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Sale")), 2LL * rounds);
    // Three rows per sale, for card, WeChat and cash: 2 sales × 8 rounds × 3 = 48.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_PayDetail")), 6LL * rounds);
    QCOMPARE(salesNotAddingUp(s), 0LL);
    // Each till's reference is on its own sales only.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_PayDetail p join S_Sale s on "
                                     "s.SaleID = p.SaleID where p.PayRef is not null and "
                                     "p.PayRef <> 'till ' || s.AdminID")),
             0LL);
    // Each member paid 10 from the card per round: 300 − 80 for 8001, 520.5 − 80 for 8004.
    QCOMPARE(posted.balances(posted.memberId(QStringLiteral("8001"))).storedValue,
             money("300") - money("10").times(rounds));
    QCOMPARE(posted.balances(posted.memberId(QStringLiteral("8004"))).storedValue,
             money("520.5") - money("10").times(rounds));
    // Kept per day as the rows say: 16 sales of 5 in cash, 10 from the card, 20
    // by WeChat.
    QCOMPARE(keptTakings(s.db()),
             split("2026-03-14 销售 现金 80,2026-03-14 销售 储值卡 160,2026-03-14 销售 微信 320"));
    QCOMPARE(viewTakings(s.db()), keptTakings(s.db()));
    // check() returns the days whose kept takings disagree with the rows. The list must be empty.
    QCOMPARE(daytenders::check(s.db()), QList<QDate>());
}

// Simulates a database from before the tender rows: the tables are dropped and the version is set
// back, then the upgrade brings them back empty and the older postings must still read correctly.
void TestTenders::upgradeReadsOlderPostingsAsTheLedgerSays()
{
    // Postings from before the rows were kept: a member sale of 50 with 20
    // from the card, a walk-in's 219 in cash, a top-up of 100, and a return of
    // one piece of 25 of the first sale (20 to the card, 5 in cash).
    ShopFixture s;
    PostedSales posted(s);
    // 25 × 2 = 50 with 20 from the card, so the cash part is 30.
    const qint64 sale = posted.memberSale(QStringLiteral("8003"), QStringLiteral("25x2@0"), "20");
    const qint64 walkIn = posted.retailSale(0, QStringLiteral("2x1@219"), "0");
    posted.topUp(posted.memberId(QStringLiteral("8003")), "100");
    ReturnRequest r;
    r.saleId = sale;
    r.pieces = { { SaleReturns(s.db()).load(sale).lines[0].saleDetailId, 1 } };
    const qint64 returnId = SaleReturns(s.db()).post(r, posted.cashier(1)).returnId;
    // Dropping both tables and lowering the version recreates a database in the older layout, with
    // postings that have no rows.
    s.t.exec(QStringLiteral("drop table S_PayDetail"));
    s.t.exec(QStringLiteral("drop table SL_PayType"));
    s.t.exec(QStringLiteral("update VxrSchema set Version = 7"));

    // The asserted result of this upgrade call is 7. Afterwards the stored version is the current
    // one.
    QCOMPARE(schema::upgrade(s.db()), 7);
    QCOMPARE(schema::version(s.db()), schema::CurrentVersion);
    const Tenders tenders(s.db());
    QCOMPARE(tenders.all().size(), 5);
    QCOMPARE(tenders.offered().size(), 3);
    // The upgrade writes no rows for older postings. They stay row-less, and their tenders are
    // worked out when read.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_PayDetail")), 0LL);

    QCOMPARE(asRows(tenders.ofSale(sale)), split("现金 30,储值卡 20"));
    QCOMPARE(asRows(tenders.ofSale(walkIn)), split("现金 219"));
    // The return of 25 reads as 20 back to the card and 5 in cash, negative as refunds.
    QCOMPARE(asRows(tenders.ofReturn(returnId)), split("现金 -5,储值卡 -20"));
    // 30 − 5 = 25 cash is kept. The card's 20 − 20 = 0 drops out of what the sale keeps.
    QCOMPARE(asRows(tenders.keptOfSale(sale)), split("现金 25"));
    const QList<TenderTakings> takings = tenders.takings(
            QDateTime(QDate(2026, 3, 14), QTime(0, 0)), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    QCOMPARE(takings.size(), 2);
    // Cash sales are 30 + 219 = 249, with the 100 top-up and the 5 refund alongside. The card took
    // 20 and gave 20 back.
    QCOMPARE(takings[0].sales, money("249"));
    QCOMPARE(takings[0].topUps, money("100"));
    QCOMPARE(takings[0].refunds, money("5"));
    QCOMPARE(takings[1].sales, money("20"));
    QCOMPARE(takings[1].refunds, money("20"));

    // A sale after the upgrade writes its rows; neither is counted twice.
    const qint64 after = posted.memberSale(QStringLiteral("8001"), QStringLiteral("10x1@0"), "0", 1,
                                           posted.tender(QStringLiteral("支付宝"), "10"));
    QCOMPARE(asRows(tenders.ofSale(after)), split("支付宝 10"));
    QCOMPARE(asRows(tenders.ofSale(sale)), split("现金 30,储值卡 20"));
    // Kept per day from the upgrade on: the older postings as the ledger says.
    QCOMPARE(keptTakings(s.db()),
             split("2026-03-14 退货 现金 -5,2026-03-14 退货 储值卡 -20,2026-03-14 销售 现金 "
                   "249,2026-03-14 销售 储值卡 20,2026-03-14 销售 支付宝 10"));
    QCOMPARE(viewTakings(s.db()), keptTakings(s.db()));

    // Upgrading again adds no tenders; the rows are append-only again.
    QCOMPARE(schema::upgrade(s.db()), schema::CurrentVersion);
    QCOMPARE(tenders.all().size(), 5);
    QVERIFY_THROWS_EXCEPTION(DbError, s.t.exec(QStringLiteral("delete from S_PayDetail")));
}

// Each case runs statements written straight into the tables, outside the posting code. The kept
// takings must still follow what the rows and postings say.
void TestTenders::takingsPerDayKeptAsTheRowsSay_data()
{
    QTest::addColumn<QStringList>("statements"); // by hand or by another program
    QTest::addColumn<QStringList>("takings");

    // See the history in the test: a sale with rows on the 14th, two without
    // rows (the 13th with 30 from the card, the 15th all cash), a return
    // without rows on the 15th; the top-up is no takings.
    const QStringList before =
            split("2026-03-13 销售 现金 50,2026-03-13 销售 储值卡 30,2026-03-14 销售 现金 "
                  "57,2026-03-14 销售 储值卡 100,2026-03-14 销售 微信 200,2026-03-15 退货 现金 "
                  "-5,2026-03-15 退货 储值卡 -20,2026-03-15 销售 现金 219");
    // Edits are applied from the last index backwards, so removing a later entry never shifts the
    // index of an earlier one. A null text removes the entry and a text replaces it.
    const auto changed = [&before](std::initializer_list<std::pair<int, const char *>> rows) {
        QStringList list = before;
        for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
            if (it->second)
                list[it->first] = QString::fromUtf8(it->second);
            else
                list.removeAt(it->first);
        }
        return list;
    };
    QTest::newRow("as posted and written") << QStringList() << before;
    // Rows written for sale 901 replace its all-cash reading: 19 in cash, plus 200 by the tender
    // that row names.
    QTest::newRow("rows written for a sale without them, two in one statement") << QStringList {
        QStringLiteral("insert into S_PayDetail (Kind, SaleID, PayTypeID, Amount, PayDate) values "
                       "('销售', 901, 4, 200, '2026-03-15 09:00:00'), ('销售', 901, 1, 19, "
                       "'2026-03-15 09:00:00')")
    } << changed({ { 7, "2026-03-15 销售 现金 19" } }) + split("2026-03-15 销售 微信 200");
    // The row dated the next day replaces both derived parts of the return, and the return moves
    // to that day.
    QTest::newRow("a row written for a return without them, the next day") << QStringList {
        QStringLiteral("insert into S_PayDetail (Kind, SaleID, ReturnID, PayTypeID, Amount, "
                       "PayDate) values ('退货', 900, (select max(ReturnID) from S_Return), 1, "
                       "-25, '2026-03-16 08:00:00')")
    } << changed({ { 5, nullptr }, { 6, nullptr } }) + split("2026-03-16 退货 现金 -25");
    // A card entry added later for 901 splits its 219 into 19 from the card and 200 in cash.
    QTest::newRow("the card part of a sale without rows written after it") << QStringList {
        QStringLiteral("insert into User_Ledger (UserID, Kind, ChuZhiChange, SaleID) values (1, "
                       "'消费', -19, 901)")
    } << changed({ { 7, "2026-03-15 销售 现金 200" } }) + split("2026-03-15 销售 储值卡 19");
    // Sale 900 at 90, moved into the 14th: cash 57 + (90 − 30) = 117 and card 100 + 30 = 130, and
    // the 13th disappears.
    QTest::newRow("a sale without rows moved to the next day, its amount changed")
            << QStringList { QStringLiteral("update S_Sale set PriceAll = 90, SaleDate = "
                                            "'2026-03-14 20:00:00' where SaleID = 900") }
            << changed({ { 0, nullptr },
                         { 1, nullptr },
                         { 2, "2026-03-14 销售 现金 117" },
                         { 3, "2026-03-14 销售 储值卡 130" } });
    QTest::newRow("both sales without rows deleted in one statement")
            << QStringList { QStringLiteral("delete from S_Sale where SaleID in (900, 901)") }
            << changed({ { 0, nullptr }, { 1, nullptr }, { 7, nullptr } });
    // Only sales with rows are deleted. Their rows stay and still count, so the takings are
    // unchanged.
    QTest::newRow("a sale with rows deleted, its rows kept") << QStringList {
        QStringLiteral("delete from S_Sale where SaleID in (select SaleID from S_PayDetail)")
    } << before;
    // With no amount, sale 900's cash part is gone, while the 30 card entry from the ledger still
    // counts.
    QTest::newRow("a sale without rows and without an amount") << QStringList {
        QStringLiteral("update S_Sale set PriceAll = NULL where SaleID = 900")
    } << changed({ { 0, nullptr } });
}

void TestTenders::takingsPerDayKeptAsTheRowsSay()
{
    // Each statement runs after the fixed history has been written, in the order listed.
    QFETCH(QStringList, statements);
    QFETCH(QStringList, takings);

    // On the 14th 8001 pays 357: 100 from the card, 200 by WeChat, 57 in cash;
    // 8003 tops up 100 by WeChat.
    ShopFixture s;
    PostedSales posted(s);
    posted.memberSale(QStringLiteral("8001"), QStringLiteral("150x2@0;57x1@0"), "100", 1,
                      posted.tender(QStringLiteral("微信"), "200", QStringLiteral("W88")));
    posted.topUp(posted.memberId(QStringLiteral("8003")), "100", 1,
                 posted.tender(QStringLiteral("微信"), "100"));
    // Written without rows, as the stock system does: 80 on the 13th, 30 of it
    // from the card; 219 on the 15th; a return of 25 of the first on the 15th,
    // 20 to the card and 5 in cash.
    for (const char *sql :
         { "insert into S_Sale (SaleID, UserID, PriceAll, SaleDate) values (900, 1, 80, "
           "'2026-03-13 10:00:00')",
           "insert into User_Ledger (UserID, Kind, ChuZhiChange, SaleID) values (1, '消费', -30, "
           "900)",
           "insert into S_Sale (SaleID, UserID, PriceAll, SaleDate) values (901, 0, 219, "
           "'2026-03-15 09:00:00')",
           "insert into S_Return (SaleID, ReturnDate, PriceAll, CardRefund, CashRefund) values "
           "(900, '2026-03-15 11:00:00', 25, 20, 5)" })
        s.t.exec(QString::fromUtf8(sql));
    for (const QString &sql : statements)
        s.t.exec(sql);

    // Kept takings, view takings and the check must all agree with the expected list, whatever was
    // written behind the posting code.
    QCOMPARE(keptTakings(s.db()), takings);
    QCOMPARE(viewTakings(s.db()), takings);
    QCOMPARE(daytenders::check(s.db()), QList<QDate>());
}

// Changes the kept per-day table directly. The check must then name every affected day, and the
// rebuild must restore agreement with the rows.
void TestTenders::takingsPerDayCheckedAndRebuilt()
{
    ShopFixture s;
    PostedSales posted(s);
    posted.memberSale(QStringLiteral("8001"), QStringLiteral("50x1@0"), "20");
    s.t.exec(QStringLiteral("insert into S_Sale (SaleID, UserID, PriceAll, SaleDate) values (900, "
                            "0, 219, '2026-03-15 09:00:00')"));
    // Spoiled around the triggers: the check names the days, the rebuild
    // mends them.
    s.t.exec(QStringLiteral("update VxrDayTenders set Amount = Amount + 1"));
    s.t.exec(QStringLiteral("insert into VxrDayTenders (SaleDay, Kind, PayTypeID, Amount) values "
                            "('2026-03-01', '销售', 1, 5)"));
    // The check names all three days: the stray day, the day of the posted sale and the day of the
    // row-less sale 900.
    QCOMPARE(daytenders::check(s.db()),
             QList<QDate>({ QDate(2026, 3, 1), QDate(2026, 3, 14), QDate(2026, 3, 15) }));
    daytenders::rebuild(s.db());
    QCOMPARE(daytenders::check(s.db()), QList<QDate>());
    // The stray day is gone after the rebuild. The 50 sale reads as 30 cash and 20 card, and sale
    // 900 as 219 in cash.
    QCOMPARE(keptTakings(s.db()),
             split("2026-03-14 销售 现金 30,2026-03-14 销售 储值卡 20,2026-03-15 销售 现金 219"));
}

QTEST_GUILESS_MAIN(TestTenders)
#include "tst_tenders.moc"
