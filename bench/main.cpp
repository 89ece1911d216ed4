// vxr-bench: timings of the hot paths on a large generated shop.

#include "LargeShop.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "data/Query.h"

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
        Query q(shop().db(), QStringLiteral("select count(*) as n, sum(PriceAll) as total from S_Sale_All "
                                            "where SaleDate >= :from and SaleDate < :to"));
        q.bindDateTime(QStringLiteral(":from"), day).bindDateTime(QStringLiteral(":to"), day.addDays(1)).exec();
        q.next();
        benchmark::DoNotOptimize(q.money(QStringLiteral("total")));
    }
}
BENCHMARK(BM_SalesOfOneDay);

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
