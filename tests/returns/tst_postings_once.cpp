// A posting is in the database once: tried again after its answer was lost (the
// server restarted, the share went away), the till finds it instead of posting
// it twice; cut off before it went in, it is not there at all, the member's
// order lines stay, and it goes in once when tried again.

#include "EscapedExceptions.h"
#include "Outage.h"
#include "PostedSales.h"
#include "ShopFixture.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "retail/RetailPosting.h"
#include "returns/SaleReturns.h"
#include "sales/SalePosting.h"

#include <QTest>

#include <functional>

using namespace vxr;
using namespace vxr::test;

namespace {

enum class Posting { MemberSale, RetailSale, Return };

// What the postings of the test write, for proving that nothing was written
// twice: sales, returns, ledger rows, member 8001's stored value and points,
// the counters of article 2.
QString footprint(ShopFixture &s)
{
    Query q(s.db(),
            QStringLiteral(
                    "select (select count(*) from S_Sale) as sales, (select count(*) from "
                    "S_Return) as returns_, (select count(*) from User_Ledger) as ledger, "
                    "(select count(*) from S_Order) as open_lines, u.User_ChuZhi as stored, "
                    "u.User_Num as points, h.Pro_AllSaleNum as sold, h.Pro_AllCunNum as stock "
                    "from User_Info u, Pro_Huo h where u.User_Card = '8001' and h.Pro_HuoID = 2"));
    q.exec();
    q.next();
    QStringList values;
    for (const char *field :
         { "sales", "returns_", "ledger", "open_lines", "stored", "points", "sold", "stock" })
        values << q.text(QLatin1String(field));
    return values.join(QLatin1Char(' '));
}

// One posting of the kind asked, made ready on the main connection: post() posts
// it (always the same request, with the same mark) and returns what it made.
struct Prepared
{
    std::function<qint64()> post;
};

Prepared prepare(ShopFixture &s, PostedSales &posted, Posting kind)
{
    const qint64 member = posted.memberId(QStringLiteral("8001"));
    switch (kind) {
    case Posting::MemberSale: {
        const PaymentRequest p =
                posted.memberOrder(QStringLiteral("8001"), QStringLiteral("120x2@12"), "40");
        return { [&s, p] { return SalePosting(s.db(), s.clock).post(p, 1); } };
    }
    case Posting::RetailSale: {
        const RetailPaymentRequest p = posted.retailBill(member, QStringLiteral("2x2@99"), "50");
        return { [&s, p] { return RetailPosting(s.db(), s.clock).post(p, 1); } };
    }
    case Posting::Return: {
        const qint64 sale = posted.retailSale(member, QStringLiteral("2x3@99"), "99");
        ReturnRequest r;
        r.saleId = sale;
        r.pieces = { { SaleReturns(s.db()).load(sale).lines[0].saleDetailId, 2 } };
        return { [&s, &posted, r] {
            return SaleReturns(s.db()).post(r, posted.cashier(2)).returnId;
        } };
    }
    }
    return {};
}

} // namespace

class TestPostingsOnce : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void triedAgainAfterTheAnswerWasLost_data();
    void triedAgainAfterTheAnswerWasLost();
    void cutOffThenTriedAgain_data();
    void cutOffThenTriedAgain();
};

void TestPostingsOnce::triedAgainAfterTheAnswerWasLost_data()
{
    QTest::addColumn<Posting>("kind");
    QTest::newRow("member sale") << Posting::MemberSale;
    QTest::newRow("retail sale") << Posting::RetailSale;
    QTest::newRow("return") << Posting::Return;
}

void TestPostingsOnce::triedAgainAfterTheAnswerWasLost()
try {
    QFETCH(Posting, kind);
    ShopFixture s;
    PostedSales posted(s);
    const Prepared posting = prepare(s, posted, kind);
    const QString before = footprint(s);

    // The posting went in, but the till never heard so and offers it again.
    const qint64 made = posting.post();
    QVERIFY(made > 0);
    const QString once = footprint(s);
    QVERIFY(once != before);
    QCOMPARE(posting.post(), made);
    QCOMPARE(footprint(s), once);
}
VXR_FAIL_ON_ESCAPE

void TestPostingsOnce::cutOffThenTriedAgain_data()
{
    triedAgainAfterTheAnswerWasLost_data();
}

void TestPostingsOnce::cutOffThenTriedAgain()
try {
    QFETCH(Posting, kind);
    Outage outage;
    ShopFixture s;
    PostedSales posted(s);
    const Prepared posting = prepare(s, posted, kind);
    const QString before = footprint(s);

    outage.begin();
    try {
        posting.post();
        QFAIL("a posting went in while the database was away");
    } catch (const DbError &e) {
        QVERIFY2(e.connectionLost(), e.what());
        QVERIFY(!e.detail().isEmpty());
    }
    outage.end();
    // Nothing of it is there; the member's open lines are still on the till.
    QCOMPARE(footprint(s), before);

    const qint64 made = posting.post();
    QVERIFY(made > 0);
    const QString once = footprint(s);
    QVERIFY(once != before);
    QCOMPARE(posting.post(), made);
    QCOMPARE(footprint(s), once);
}
VXR_FAIL_ON_ESCAPE

QTEST_GUILESS_MAIN(TestPostingsOnce)
#include "tst_postings_once.moc"
