// vxr-bench: timings of the hot paths on a large generated shop.

#include "LargeShop.h"
#include "data/Clock.h"
#include "data/Lookups.h"
#include "data/Members.h"
#include "data/Money.h"
#include "data/Query.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace vxr;

namespace {

LargeShop &shop()
{
    static LargeShop instance;
    return instance;
}

void BM_MemberByCard(benchmark::State &state)
{
    const Lookups lookups(shop().db());
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookups.id(LookupKey::MemberByCard, LargeShop::cardOf(i)));
        i = (i + 7919) % LargeShop::Members;
    }
}
BENCHMARK(BM_MemberByCard);

void BM_ProductByCode(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        Query q(shop().db(), QStringLiteral("select * from Pro2_View_All where Pro2Card = :code"));
        q.bind(QStringLiteral(":code"), LargeShop::codeOf(i)).exec();
        benchmark::DoNotOptimize(q.next());
        i = (i + 104729) % LargeShop::Products;
    }
}
BENCHMARK(BM_ProductByCode);

void BM_SalesOfOneDay(benchmark::State &state)
{
    const QDateTime day(QDate(2024, 6, 1), QTime(0, 0));
    for (auto _ : state) {
        Query q(shop().db(),
                QStringLiteral("select count(*) as n, sum(PriceAll) as total from S_Sale_All "
                               "where SaleDate >= :from and SaleDate < :to"));
        q.bindDateTime(QStringLiteral(":from"), day)
                .bindDateTime(QStringLiteral(":to"), day.addDays(1))
                .exec();
        q.next();
        benchmark::DoNotOptimize(q.money(QStringLiteral("total")));
    }
}
BENCHMARK(BM_SalesOfOneDay);

// A whole member sale: three lines added through the order book, then posted
// (sale, lines, stored value, points and spending, open lines gone) in one
// transaction on the large shop.
void BM_AddLinesAndPostSale(benchmark::State &state)
{
    const OrderBook book(shop().db());
    const SystemClock clock;
    const SalePosting posting(shop().db(), clock);
    int i = 0;
    for (auto _ : state) {
        const QString card = LargeShop::cardOf(i);
        const auto member = Members(shop().db()).byCard(card);
        NewOrderLine line;
        line.memberCard = card;
        line.storeName = QStringLiteral("总店");
        line.brandName = QStringLiteral("品牌");
        line.categoryName = QStringLiteral("上衣");
        line.assistantName = QStringLiteral("小王");
        line.adminId = 1;
        line.productName = QStringLiteral("产品");
        line.listPrice = Money::fromWhole(199);
        line.salePrice = *Money::parse(u"179.1");
        line.points = Money::fromWhole(1);
        line.quantity = 1;
        for (int n = 0; n < 3; ++n)
            book.addLine(line);
        PaymentRequest payment;
        payment.memberId = member->id;
        payment.storeId = 1;
        payment.amountDue = line.salePrice.times(3);
        payment.points = Money::fromWhole(3);
        payment.storedValue = Money::fromWhole(1000000);
        payment.cash = Money::fromWhole(100);
        payment.cardAmount = payment.amountDue - payment.cash;
        benchmark::DoNotOptimize(posting.post(payment, 1));
        i = (i + 7919) % LargeShop::Members;
    }
}
BENCHMARK(BM_AddLinesAndPostSale);

void BM_MoneyParseAndSum(benchmark::State &state)
{
    const QString text = QStringLiteral("19.9");
    for (auto _ : state) {
        Money sum;
        for (int i = 0; i < 100; ++i)
            sum += Money::parse(text)->times(3);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MoneyParseAndSum);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
