// Four tills on three members at once, each on a connection of its own: member
// sales, retail sales, top-ups, redemptions and returns. Every operation goes in
// or is refused in the program's words (never with the database's own text),
// and afterwards every balance is its ledger's sum, every article's counters
// agree with the sale and return lines, and no sale is there twice.
//
// VXR_FOUR_TILLS_ROUNDS sets how many operations each till makes (default 15).

#include "PostedSales.h"
#include "ShopFixture.h"
#include "data/DbError.h"
#include "data/Members.h"
#include "data/Query.h"
#include "data/RetryOnConflict.h"
#include "data/Texts.h"
#include "members/Redemption.h"
#include "members/TopUp.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "returns/SaleReturns.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"

#include <QSet>
#include <QTest>

#include <mutex>
#include <thread>

using namespace vxr;
using namespace vxr::test;

namespace {

const QStringList kCards = { QStringLiteral("8001"), QStringLiteral("8002"),
                             QStringLiteral("8004") };

// What the tills did, gathered from every thread.
struct Outcomes
{
    std::mutex lock;
    QList<qint64> sales; // every SaleID a posting returned
    int returns = 0;
    int done = 0, refused = 0;
    QStringList raw; // failures not in the program's words

    void sale(qint64 id)
    {
        const std::lock_guard guard(lock);
        sales << id;
        ++done;
    }
    void count(bool ok)
    {
        const std::lock_guard guard(lock);
        ok ? ++done : ++refused;
    }
    void failed(const QString &what)
    {
        const std::lock_guard guard(lock);
        raw << what;
    }
};

// One till: its connection, its services, and the sales it may take back from.
class Till
{
public:
    Till(ShopFixture &shop, int number, Outcomes &outcomes)
        : m_shop(shop), m_number(number), m_out(outcomes)
    { }

    void run(int rounds)
    {
        Database db(m_shop.t.settings(), QStringLiteral("till %1").arg(m_number));
        db.open();
        for (int round = 0; round < rounds; ++round) {
            try {
                const qint64 member = Members(db).idOfCard(kCards[(round + m_number) % 3]);
                switch ((round + m_number) % 5) {
                case 0:
                    memberSale(db, member);
                    break;
                case 1:
                    retailSale(db, round % 2 == 0 ? member : 0);
                    break;
                case 2:
                    TopUp(db).add(member, money("25"), cashier());
                    m_out.count(true);
                    break;
                case 3:
                    redeem(db, member);
                    break;
                case 4:
                    giveBack(db);
                    break;
                }
            } catch (const DbError &e) {
                // Told in the program's own words: busy, or the conflict that
                // stayed after the posting was tried again.
                if (e.message() == texts::DatabaseBusy || e.message() == conflictMessage())
                    m_out.count(false);
                else
                    m_out.failed(QString::fromUtf8(e.what()));
            } catch (const Refusal &) {
                m_out.count(false); // not enough stored value, points, an order changed …
            }
        }
    }

private:
    Cashier cashier() const { return { 1, QStringLiteral("admin"), 2, m_shop.clock.now() }; }

    void memberSale(const Database &db, qint64 member)
    {
        const OrderBook book(db);
        PaymentRequest p;
        NewOrderLine line;
        line.memberCard = Members(db).byId(member)->card;
        line.storeName = QStringLiteral("东门分店");
        line.adminId = 1;
        line.productName = QStringLiteral("货品");
        line.listPrice = line.salePrice = money("30");
        line.points = money("3");
        line.quantity = 1 + m_number % 2;
        p.orderIds << book.addLine(line);
        // Only this till's line: another till's open line for the same member
        // makes the posting refuse, and this till takes its own line back.
        try {
            const OrderTotals totals = book.totals(member);
            p.memberId = member;
            p.storeId = 2;
            p.amountDue = totals.amount;
            p.points = totals.points;
            p.storedValue = Members(db).byId(member)->storedValue;
            p.cardAmount = money("10");
            p.cash = p.amountDue - p.cardAmount;
            const qint64 sale = SalePosting(db, m_shop.clock).post(p, 1);
            m_sales << sale;
            m_out.sale(sale);
        } catch (...) {
            book.deleteLine(p.orderIds.first());
            throw;
        }
    }

    void retailSale(const Database &db, qint64 member)
    {
        const RetailBills bills(db);
        const QString billNo = bills.newBillNo(m_shop.clock.now().date());
        for (int article : { 1 + m_number % 4, 2 }) {
            const QString barcode = QStringLiteral("69200%1").arg(article * 100 + 12);
            NewRetailLine line;
            line.billNo = billNo;
            line.billDate = m_shop.clock.now().date();
            line.barcode = barcode;
            line.scannedBarcodeId = bills.articleByBarcode(barcode).barcodeId;
            line.adminId = 1;
            line.productName = QStringLiteral("货品%1").arg(article);
            line.price = line.salePrice = money("50");
            line.points = Money::fromWhole(pointsPerUnit(money("50"), 10));
            line.quantity = 1;
            bills.addLine(line);
        }
        const BillTotals totals = bills.totals(billNo);
        RetailPaymentRequest p;
        p.billNo = billNo;
        p.memberBill = member != 0;
        p.memberId = member;
        p.storeId = 2;
        p.amountDue = totals.amount;
        p.pieces = totals.pieces;
        p.storedValue = member ? Members(db).byId(member)->storedValue : Money();
        p.cardAmount = member ? money("20") : Money();
        p.cash = p.amountDue - p.cardAmount;
        const qint64 sale = RetailPosting(db, m_shop.clock).post(p, 1);
        m_sales << sale;
        m_out.sale(sale);
    }

    void redeem(const Database &db, qint64 member)
    {
        const MemberCard card = *Members(db).byId(member);
        RedemptionRequest r;
        r.memberId = member;
        r.card = card.card;
        r.name = card.name;
        r.goods = QStringLiteral("围巾");
        r.value = r.points = money("5");
        r.admin = QStringLiteral("admin");
        Redemption(db).redeem(r, cashier());
        m_out.count(true);
    }

    // One piece of the newest sale of this till that still has one.
    void giveBack(const Database &db)
    {
        const SaleReturns returns(db);
        for (qsizetype i = m_sales.size() - 1; i >= 0; --i) {
            const ReturnableSale sale = returns.load(m_sales[i]);
            for (const ReturnableLine &line : sale.lines) {
                if (line.returnable() == 0)
                    continue;
                ReturnRequest r;
                r.saleId = sale.saleId;
                r.pieces = { { line.saleDetailId, 1 } };
                returns.post(r, cashier());
                const std::lock_guard guard(m_out.lock);
                ++m_out.returns;
                ++m_out.done;
                return;
            }
        }
        m_out.count(false);
    }

    ShopFixture &m_shop;
    int m_number;
    Outcomes &m_out;
    QList<qint64> m_sales;
};

// Each article's counters, and what the sale and return lines say moved.
struct ArticleMoves
{
    qint64 sold = 0, stock = 0, linesSold = 0, linesReturned = 0;
};

QMap<qint64, ArticleMoves> articleMoves(ShopFixture &s)
{
    const QString ofArticle = QStringLiteral(
            "join Pro_Tiao t on t.Pro_TiaoID = d.FTiaoID join Pro_Kuan k on k.Pro_KuanID = "
            "t.Pro_KuanID where k.Pro_HuoID = h.Pro_HuoID");
    Query q(s.db(),
            QStringLiteral("select h.Pro_HuoID as id, h.Pro_AllSaleNum as sold, h.Pro_AllCunNum as "
                           "stock, (select coalesce(sum(d.ProShuliang), 0) from S_SaleDetail d ")
                    + ofArticle
                    + QStringLiteral(") as lines_sold, (select coalesce(sum(d.ProShuliang), 0) "
                                     "from S_ReturnDetail d ")
                    + ofArticle + QStringLiteral(") as lines_returned from Pro_Huo h"));
    q.exec();
    QMap<qint64, ArticleMoves> moves;
    while (q.next())
        moves.insert(q.integer(QStringLiteral("id")),
                     { q.integer(QStringLiteral("sold")), q.integer(QStringLiteral("stock")),
                       q.integer(QStringLiteral("lines_sold")),
                       q.integer(QStringLiteral("lines_returned")) });
    return moves;
}

} // namespace

class TestFourTills : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fourTillsOnThreeMembers();
};

void TestFourTills::fourTillsOnThreeMembers()
{
    ShopFixture s;
    PostedSales posted(s);
    for (const QString &card : kCards)
        posted.topUp(posted.memberId(card), "500");
    const QMap<qint64, ArticleMoves> before = articleMoves(s);
    const qint64 salesBefore = s.number(QStringLiteral("select count(*) as n from S_Sale"));
    const qint64 returnsBefore = s.number(QStringLiteral("select count(*) as n from S_Return"));

    const int rounds = qEnvironmentVariableIsSet("VXR_FOUR_TILLS_ROUNDS")
            ? qEnvironmentVariableIntValue("VXR_FOUR_TILLS_ROUNDS")
            : 15;
    Outcomes out;
    std::vector<std::thread> tills;
    for (int number = 0; number < 4; ++number)
        tills.emplace_back([&, number] { Till(s, number, out).run(rounds); });
    for (std::thread &till : tills)
        till.join();

    // Nothing failed in the database's own words; most of it went in.
    QVERIFY2(out.raw.isEmpty(), qPrintable(out.raw.join(QLatin1Char('\n'))));
    QCOMPARE(out.done + out.refused, 4 * rounds);
    QVERIFY(out.done > out.refused);

    // No sale twice: every posting made its own sale, and the sales are all there.
    QCOMPARE(QSet<qint64>(out.sales.cbegin(), out.sales.cend()).size(), out.sales.size());
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Sale")),
             salesBefore + out.sales.size());
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Return")),
             returnsBefore + out.returns);
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from (select FBillNo from S_Sale where "
                                     "FBillNo is not null group by FBillNo having count(*) > 1) "
                                     "as twice")),
             0);

    // Every member's stored value and points are what the ledger adds up to.
    Query q(s.db(),
            QStringLiteral("select u.User_Card as card, u.User_ChuZhi as stored, u.User_Num as "
                           "points, (select coalesce(sum(l.ChuZhiChange), 0) from User_Ledger l "
                           "where l.UserID = u.User_ID) as ledger_stored, (select "
                           "coalesce(sum(l.JifenChange), 0) from User_Ledger l where l.UserID = "
                           "u.User_ID) as ledger_points from User_Info u"));
    q.exec();
    while (q.next()) {
        const QString card = q.text(QStringLiteral("card"));
        QVERIFY2(q.money(QStringLiteral("stored")) == q.money(QStringLiteral("ledger_stored")),
                 qPrintable(card));
        QVERIFY2(q.money(QStringLiteral("points")) == q.money(QStringLiteral("ledger_points")),
                 qPrintable(card));
        QVERIFY2(!q.money(QStringLiteral("stored")).isNegative(), qPrintable(card));
    }

    // Every article's counters moved as its sale and return lines say.
    const QMap<qint64, ArticleMoves> after = articleMoves(s);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const ArticleMoves &was = before.value(it.key());
        const ArticleMoves &now = it.value();
        const qint64 net =
                (now.linesSold - was.linesSold) - (now.linesReturned - was.linesReturned);
        QCOMPARE(now.sold - was.sold, net);
        QCOMPARE(now.stock - was.stock, -net);
    }
}

QTEST_GUILESS_MAIN(TestFourTills)
#include "tst_four_tills.moc"
