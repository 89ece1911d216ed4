#include "Operations.h"

#include "ServerFloor.h"
#include "ShopGenerator.h"
#include "SqliteFloor.h"
#include "admin/SalesFigures.h"
#include "admin/Statistics.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Members.h"
#include "data/PagedQueryModel.h"
#include "data/ProgramSettings.h"
#include "data/Query.h"
#include "members/MemberRegister.h"
#include "members/TopUp.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"

#include <chrono>
#include <memory>

using namespace vxr;

namespace {

const char *const kMemberByCard = "load a member by card";
const char *const kMemberByMobile = "load a member by mobile";
const char *const kProductByCode = "look up a product by code";
const char *const kAddLine = "add an order line, re-read the order";
const char *const kPostSale = "post a five-line member sale";
const char *const kStatsDay = "statistics of one day";
const char *const kStatsMonth = "statistics of one month";
const char *const kStatsYear = "statistics of one year";
const char *const kStatsAllTime = "statistics of all time";
const char *const kStatsChart = "statistics of one year, takings per day";
const char *const kStatsTenders = "statistics of one year, takings by tender";
const char *const kMemberList = "member list, first screen";
const char *const kMemberListLast = "member list, go to the last row";
const char *const kNameSearch = "member query by a whole name";
const char *const kShortNameSearch = "member query by two characters";
const char *const kBarcode = "retail barcode lookup";
const char *const kRetailLine = "retail: add a line, re-read the bill";
const char *const kBillNo = "retail: new bill number";
const char *const kRetailPost = "retail posting of five lines";
const char *const kTopUp = "top-up of a card in cash";

qint64 largest(Database &db, const char *table, const char *key)
{
    Query q(db,
            QStringLiteral("select max(%1) as n from %2")
                    .arg(QLatin1String(key), QLatin1String(table)));
    q.exec();
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

// The i-th of a stride through 1 … size, so each call finds another row.
qint64 nth(qint64 size, int i)
{
    return (qint64(i) * 7919) % size + 1;
}

NewOrderLine memberLine(const QString &card)
{
    NewOrderLine line;
    line.memberCard = card;
    line.storeName = QStringLiteral("总店");
    line.brandName = QStringLiteral("森林人");
    line.categoryName = QStringLiteral("上衣");
    line.assistantName = QStringLiteral("小王");
    line.adminId = 1;
    line.productName = QStringLiteral("产品");
    line.listPrice = Money::fromWhole(199);
    line.salePrice = *Money::parse(u"179.1");
    line.points = Money::fromWhole(1);
    line.quantity = 1;
    return line;
}

} // namespace

std::vector<std::string> Operations::names()
{
    return { kMemberByCard, kMemberByMobile, kProductByCode,  kAddLine,      kPostSale,
             kStatsDay,     kStatsMonth,     kStatsYear,      kStatsAllTime, kStatsChart,
             kStatsTenders, kMemberList,     kMemberListLast, kNameSearch,   kShortNameSearch,
             kBarcode,      kRetailLine,     kBillNo,         kRetailPost,   kTopUp };
}

Operations::~Operations() = default;

Operations::Operations(Database &db) : m_db(db)
{
    const qint64 members = largest(db, "User_Info", "User_ID");
    const qint64 products = largest(db, "Pro2", "Pro2ID");
    const qint64 barcodes = largest(db, "Pro_Tiao", "Pro_TiaoID");
    if (db.dialect().isSqlite())
        m_floor = std::make_unique<SqliteFloor>(db);
    else
        m_floor = std::make_unique<ServerFloor>(db);

    auto add = [this](const char *name, std::function<void(int)> prepare,
                      std::function<void(int)> call) {
        m_operations.push_back({ name, std::move(prepare), std::move(call) });
    };

    add(kMemberByCard, {}, [&db, members](int i) {
        benchmark::DoNotOptimize(Members(db).byCard(generatedCard(nth(members, i))));
    });
    // What the tills do with a mobile number typed for a card: the card looked
    // up first and missed, then the mobile.
    add(kMemberByMobile, {}, [&db, members](int i) {
        benchmark::DoNotOptimize(Members(db).byCardOrMobile(generatedMobile(nth(members, i))));
    });
    add(kProductByCode, {}, [&db, products](int i) {
        benchmark::DoNotOptimize(OrderBook(db).productByCode(generatedCode(nth(products, i))));
    });

    // "加入购买": the line written, the order listed again with its totals; the
    // line then deleted, so every call finds the same order.
    auto lines = std::make_shared<OrderLinesModel>();
    add(kAddLine, {}, [&db, members, lines](int i) {
        const OrderBook book(db);
        const qint64 member = nth(members, i);
        const qint64 id = book.addLine(memberLine(generatedCard(member)));
        book.showLines(*lines, member);
        benchmark::DoNotOptimize(book.totals(member));
        book.deleteLine(id);
    });

    // Five lines added (not timed), then paid, part from the stored value: one
    // transaction, one durable commit.
    auto payment = std::make_shared<PaymentRequest>();
    add(
            kPostSale,
            [&db, members, payment](int i) {
                const qint64 member = nth(members, i);
                *payment = PaymentRequest();
                payment->memberId = member;
                payment->storeId = 1;
                for (int n = 0; n < 5; ++n)
                    payment->orderIds << OrderBook(db).addLine(memberLine(generatedCard(member)));
                payment->amountDue = Money::parse(u"179.1")->times(5);
                payment->points = Money::fromWhole(5);
                payment->storedValue = Money::fromWhole(100000000);
                payment->cash = Money::fromWhole(100);
                payment->cardAmount = payment->amountDue - payment->cash;
            },
            [&db, payment](int) {
                const SystemClock clock;
                benchmark::DoNotOptimize(SalePosting(db, clock).post(*payment, 1));
            });

    // The statistics window as it opens: the totals and the first screen of lines.
    auto statLines = std::make_shared<PagedQueryModel>();
    for (const auto &[name, days] :
         { std::pair { kStatsDay, 1 }, std::pair { kStatsMonth, 30 }, std::pair { kStatsYear, 365 },
           std::pair { kStatsAllTime, 10000 } }) {
        const QDate to(2026, 6, 30);
        const QDate from = to.addDays(1 - days);
        add(name, {}, [&db, from, to, statLines](int) {
            const Statistics service(db);
            benchmark::DoNotOptimize(service.totals(from, to));
            service.showLines(*statLines, from, to);
        });
    }

    // The chart of a year: each day's takings, split by tender.
    add(kStatsChart, {}, [&db](int) {
        benchmark::DoNotOptimize(
                SalesFigures(db).takingsPerDay(QDate(2025, 7, 1), QDate(2026, 6, 30)));
    });
    // The window's page of tenders for a year: what each took and paid back.
    add(kStatsTenders, {}, [&db](int) {
        benchmark::DoNotOptimize(
                Statistics(db).takingsByTender(QDate(2025, 7, 1), QDate(2026, 6, 30)));
    });

    auto list = std::make_shared<PagedQueryModel>();
    add(kMemberList, {}, [&db, list](int) {
        MemberRegister(db).showList(*list, false);
        benchmark::DoNotOptimize(list->rowCount());
    });
    // ▶| in the member list: the count and the last page, the grid's window
    // holding no more than that.
    add(kMemberListLast, {}, [&db, list](int) {
        MemberRegister(db).showList(*list, false);
        benchmark::DoNotOptimize(list->index(list->lastRow(), 1).data());
    });
    // A member's whole name of three characters, which goes through the name index;
    // and its last two characters, which no trigram index serves: that search reads
    // the register newest first until its first screen is full.
    auto wholeName = [members](int i) {
        QString name;
        for (int k = 0; name.size() < 3; ++k)
            name = generatedNameOf(nth(members, i + k));
        return name;
    };
    add(kNameSearch, {}, [&db, list, wholeName](int i) {
        MemberRegister(db).showMembersNamed(*list, wholeName(i));
        benchmark::DoNotOptimize(list->rowCount());
    });
    add(kShortNameSearch, {}, [&db, list, wholeName](int i) {
        MemberRegister(db).showMembersNamed(*list, wholeName(i).right(2));
        benchmark::DoNotOptimize(list->rowCount());
    });

    add(kBarcode, {}, [&db, barcodes](int i) {
        benchmark::DoNotOptimize(
                RetailBills(db).articleByBarcode(generatedBarcode(nth(barcodes, i))));
    });

    // A walk-in's bill on the retail till: a line added and the bill listed again.
    const QDate today(2026, 12, 15);
    auto billNo = std::make_shared<QString>(RetailBills(db).newBillNo(today));
    auto billLines = std::make_shared<PagedQueryModel>();
    auto retailLine = [&db, today, barcodes](const QString &bill, int i) {
        const RetailBills bills(db);
        const QString barcode = generatedBarcode(nth(barcodes, i));
        const RetailArticle article = bills.articleByBarcode(barcode);
        NewRetailLine line;
        line.billNo = bill;
        line.billDate = today;
        line.barcode = barcode;
        line.scannedBarcodeId = article.barcodeId;
        line.storeName = QStringLiteral("总店");
        line.brandName = QStringLiteral("森林人");
        line.categoryName = QStringLiteral("上衣");
        line.assistantName = QStringLiteral("小王");
        line.adminId = 1;
        line.productName = article.name;
        line.price = article.price;
        line.salePrice = article.price;
        line.points = Money::fromWhole(1);
        line.quantity = 1;
        return line;
    };
    add(kRetailLine, {}, [&db, billNo, billLines, retailLine](int i) {
        const RetailBills bills(db);
        const qint64 id = bills.addLine(retailLine(*billNo, i));
        bills.showLines(*billLines, *billNo);
        bills.deleteLine(*billNo, id);
    });
    add(kBillNo, {},
        [&db, today](int) { benchmark::DoNotOptimize(RetailBills(db).newBillNo(today)); });
    m_operations.back().replayable = false;

    // A walk-in's bill of five lines (written, not timed), then paid in cash.
    auto retailPayment = std::make_shared<RetailPaymentRequest>();
    add(
            kRetailPost,
            [&db, today, retailLine, retailPayment](int i) {
                const RetailBills bills(db);
                *retailPayment = RetailPaymentRequest();
                retailPayment->billNo = bills.newBillNo(today);
                for (int n = 0; n < 5; ++n)
                    bills.addLine(retailLine(retailPayment->billNo, i * 5 + n));
                const BillTotals totals = RetailBills::totalsOf(bills.lines(retailPayment->billNo));
                retailPayment->storeId = 1;
                retailPayment->amountDue = totals.amount;
                retailPayment->pieces = totals.pieces;
                retailPayment->cash = totals.amount;
            },
            [&db, retailPayment](int) {
                const SystemClock clock;
                benchmark::DoNotOptimize(RetailPosting(db, clock).post(*retailPayment, 1));
            });

    // "充值" as the top-up window posts it: the limit above which it asks first
    // read, then the amount added to the card's stored value, paid in cash by
    // the operator signed in; each call a new top-up with its own mark.
    auto topUpMark = std::make_shared<PostingMark>();
    const Tender cash = Tenders(db).cash();
    add(
            kTopUp, [topUpMark](int) { *topUpMark = PostingMark(); },
            [&db, members, topUpMark, cash](int i) {
                const Money amount = Money::fromWhole(100);
                benchmark::DoNotOptimize(amount >= ProgramSettings(db).topUpConfirmLimit());
                const SystemClock clock;
                Cashier by;
                by.adminId = 1;
                by.adminName = QStringLiteral("系统管理员");
                by.storeId = 1;
                by.at = clock.now();
                benchmark::DoNotOptimize(
                        TopUp(db).add(nth(members, i), amount, by, cash, QString(), *topUpMark));
            });
}

std::vector<Timing> Operations::measure(double seconds, int minCalls, const std::string &filter)
{
    std::vector<Timing> timings;
    for (const Operation &operation : m_operations) {
        if (!filter.empty() && operation.name.find(filter) == std::string::npos)
            continue;
        Timing timing { operation.name, {}, {} };
        const bool withFloor = m_floor && operation.replayable;
        double spent = 0;
        for (int i = 0; i < minCalls || spent < seconds * 1e6; ++i) {
            if (!withFloor) {
                if (operation.prepare)
                    operation.prepare(i);
                const auto start = std::chrono::steady_clock::now();
                operation.call(i);
                timing.ours.push_back(std::chrono::duration<double, std::micro>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
                spent += timing.ours.back();
                continue;
            }
            // Ours, recorded as it runs; then the floor, the same statements
            // with the same values, its own preparation first.
            Floor::Script prepared;
            if (operation.prepare)
                prepared = m_floor->record(m_db, [&] { operation.prepare(i); });
            double ours = 0;
            Floor::Script called = m_floor->record(
                    m_db, [&] { operation.call(i); }, &ours);
            timing.ours.push_back(ours);
            spent += ours;

            Floor::Keys keys;
            prepared.run(*m_floor, keys);
            const auto start = std::chrono::steady_clock::now();
            called.run(*m_floor, keys);
            timing.floor.push_back(std::chrono::duration<double, std::micro>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
        }
        timings.push_back(std::move(timing));
    }
    return timings;
}
