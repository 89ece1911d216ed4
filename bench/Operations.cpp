#include "Operations.h"

#include "ShopGenerator.h"
#include "SqliteFloor.h"
#include "admin/Statistics.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Members.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "members/MemberRegister.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"

using namespace vxr;

namespace {

const char *const kMemberByCard = "load a member by card";
const char *const kProductByCode = "look up a product by code";
const char *const kAddLine = "add an order line, re-read the order";
const char *const kPostSale = "post a five-line sale (durable)";
const char *const kStatsDay = "statistics of one day";
const char *const kStatsMonth = "statistics of one month";
const char *const kStatsYear = "statistics of one year";
const char *const kMemberList = "member list, first screen";
const char *const kNameSearch = "member query by part of a name";

// The statements of the services, word for word, for the floor.
const char *const kMemberSql =
        "select User_ID, User_Card, User_Name, User_Sex, User_Brithday, User_ChuZhi, User_Num, "
        "User_MoneyAll, User_Work, User_LikeColor, User_Yaowei, User_Size, User_Tel, "
        "User_Mobi, User_Address, User_Other, User_Wenhua, User_InputDate from User_Info "
        "where User_Card = ? order by User_ID LIMIT 1";

const char *const kProductSql = "select * from Pro2_View_All where Pro2Card = ? order by Pro2ID";
const char *const kIdSql[] = {
    "select User_ID from User_Info where User_Card = ? order by User_ID",
    "select StoreID from SL_Store where StoreName = ? order by StoreID",
    "select BrandID from SL_Brand where BrandName = ? order by BrandID",
    "select ProSortID from SL_ProSort where ProSortName = ? order by ProSortID",
    "select DaogouID from SL_Daogou where DaogouName = ? order by DaogouID",
};
const char *const kInsertLineSql =
        "INSERT INTO S_Order (UserID, StoreID, BrandID, ProSortID, DaogouID, AdminID, ProName, "
        "ProPrice, ProSalePrice, ProShuliang, ProJifen, ProSalePrice2, ProJifen2, OrderOther) "
        "VALUES (?, ?, ?, ?, ?, 1, ?, 199.0, 179.1, 1.0, 1.0, 179.1, 1.0, '') RETURNING OrderID";
const char *const kLinesSql =
        "select OrderID as 序号,ProSortName as 类别,ProName as 产品,ProPrice as 价格, "
        "ProSalePrice as 打折价,ProJifen as 积分,ProShuliang as 数量,ProSalePrice2 as 总价格,"
        "ProJifen2 as 总积分,brandName as 品牌,DaogouName as 导购,StoreName as 店名 from "
        "S_Order_All where UserID=? order by OrderID LIMIT 1000 OFFSET 0";
const char *const kTotalsSql = "select ProSalePrice2, ProJifen2 from S_Order where UserID = ?";
const char *const kDeleteLineSql = "delete from S_Order where OrderID = ?";

// Walks through the rows with a stride, so each call finds another row.
struct Cursor
{
    qint64 size;
    qint64 at = 0;
    qint64 next()
    {
        at = (at + 7919) % size;
        return at + 1;
    }
};

NewOrderLine lineFor(const QString &card)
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
    return { kMemberByCard, kProductByCode, kAddLine,    kPostSale,  kStatsDay,
             kStatsMonth,   kStatsYear,     kMemberList, kNameSearch };
}

Operations::~Operations() = default;

Operations::Operations(Database &db) : m_db(db)
{
    {
        Query q(db, QStringLiteral("select max(User_ID) as n from User_Info"));
        q.exec();
        q.next();
        m_members = q.integer(QStringLiteral("n"));
        Query p(db, QStringLiteral("select max(Pro2ID) as n from Pro2"));
        p.exec();
        p.next();
        m_products = p.integer(QStringLiteral("n"));
    }
    if (db.dialect().isSqlite())
        m_floor = std::make_unique<SqliteFloor>(db);
    SqliteFloor *floor = m_floor.get();
    const qint64 members = m_members;
    const qint64 products = m_products;

    // Member by card: the fields the sale windows show.
    Operation memberByCard { kMemberByCard,
                             [&db, members](benchmark::State &state) {
                                 const Members service(db);
                                 Cursor cursor { members };
                                 for (auto _ : state)
                                     benchmark::DoNotOptimize(
                                             service.byCard(generatedCard(cursor.next())));
                             },
                             {} };
    if (floor) {
        memberByCard.floor = [floor, members](benchmark::State &state) {
            SqliteFloor::Statement &s = floor->prepare(QString::fromLatin1(kMemberSql));
            Cursor cursor { members };
            for (auto _ : state) {
                s.bind(1, generatedCard(cursor.next()));
                benchmark::DoNotOptimize(s.readAll());
            }
        };
    }
    m_operations.push_back(memberByCard);

    Operation productByCode { kProductByCode,
                              [&db, products](benchmark::State &state) {
                                  const OrderBook book(db);
                                  Cursor cursor { products };
                                  for (auto _ : state)
                                      benchmark::DoNotOptimize(
                                              book.productByCode(generatedCode(cursor.next())));
                              },
                              {} };
    if (floor) {
        productByCode.floor = [floor, products](benchmark::State &state) {
            SqliteFloor::Statement &s = floor->prepare(QString::fromLatin1(kProductSql));
            Cursor cursor { products };
            for (auto _ : state) {
                s.bind(1, generatedCode(cursor.next()));
                benchmark::DoNotOptimize(s.readAll());
            }
        };
    }
    m_operations.push_back(productByCode);

    // One item added to a member's open order, and the order listed again with its
    // totals, as the sale windows do after "加入购买"; then the line deleted again.
    Operation addLine { kAddLine,
                        [&db, members](benchmark::State &state) {
                            const OrderBook book(db);
                            OrderLinesModel model;
                            Cursor cursor { members };
                            for (auto _ : state) {
                                const qint64 member = cursor.next();
                                const qint64 id = book.addLine(lineFor(generatedCard(member)));
                                book.showLines(model, member);
                                benchmark::DoNotOptimize(book.totals(member));
                                book.deleteLine(id);
                            }
                        },
                        {} };
    if (floor) {
        addLine.floor = [floor, members](benchmark::State &state) {
            std::vector<SqliteFloor::Statement *> ids;
            for (const char *sql : kIdSql)
                ids.push_back(&floor->prepare(QString::fromUtf8(sql)));
            SqliteFloor::Statement &insert = floor->prepare(QString::fromUtf8(kInsertLineSql));
            SqliteFloor::Statement &lines = floor->prepare(QString::fromUtf8(kLinesSql));
            SqliteFloor::Statement &totals = floor->prepare(QString::fromUtf8(kTotalsSql));
            SqliteFloor::Statement &remove = floor->prepare(QString::fromUtf8(kDeleteLineSql));
            const QString names[] = { QStringLiteral("总店"), QStringLiteral("森林人"),
                                      QStringLiteral("上衣"), QStringLiteral("小王") };
            Cursor cursor { members };
            for (auto _ : state) {
                const qint64 member = cursor.next();
                qint64 found[5] = {};
                for (int k = 0; k < 5; ++k) {
                    ids[k]->bind(1, k == 0 ? generatedCard(member) : names[k - 1]);
                    found[k] = ids[k]->step() ? ids[k]->integer(0) : 0;
                    ids[k]->reset();
                }
                for (int k = 0; k < 5; ++k)
                    insert.bind(k + 1, found[k]);
                insert.bind(6, QStringLiteral("产品"));
                insert.step();
                const qint64 id = insert.integer(0);
                insert.step();
                insert.reset();
                lines.bind(1, member);
                benchmark::DoNotOptimize(lines.readAll());
                totals.bind(1, member);
                benchmark::DoNotOptimize(totals.readAll());
                remove.bind(1, id);
                remove.step();
                remove.reset();
            }
        };
    }
    m_operations.push_back(addLine);

    // Five lines added (not timed), then the sale posted with part of it from the
    // stored value: one transaction, one durable commit.
    Operation postSale { kPostSale,
                         [&db, members](benchmark::State &state) {
                             const OrderBook book(db);
                             const SystemClock clock;
                             const SalePosting posting(db, clock);
                             Cursor cursor { members };
                             for (auto _ : state) {
                                 state.PauseTiming();
                                 const qint64 member = cursor.next();
                                 PaymentRequest payment;
                                 payment.memberId = member;
                                 payment.storeId = 1;
                                 for (int n = 0; n < 5; ++n)
                                     payment.orderIds
                                             << book.addLine(lineFor(generatedCard(member)));
                                 payment.amountDue = Money::parse(u"179.1")->times(5);
                                 payment.points = Money::fromWhole(5);
                                 payment.storedValue = Money::fromWhole(100000000);
                                 payment.cash = Money::fromWhole(100);
                                 payment.cardAmount = payment.amountDue - payment.cash;
                                 state.ResumeTiming();
                                 benchmark::DoNotOptimize(posting.post(payment, 1));
                             }
                         },
                         {} };
    if (floor) {
        postSale.floor = [floor, members](benchmark::State &state) {
            SqliteFloor::Statement &add = floor->prepare(QString::fromUtf8(kInsertLineSql));
            SqliteFloor::Statement &lock = floor->prepare(
                    QStringLiteral("SELECT User_ID FROM User_Info WHERE User_ID = ?"));
            SqliteFloor::Statement &take = floor->prepare(QStringLiteral(
                    "DELETE FROM S_Order WHERE UserID = ? RETURNING OrderID, BrandID, ProSortID, "
                    "DaogouID, ProName, OrderOther, ProPrice, ProSalePrice, ProJifen, ProShuliang, "
                    "ProSalePrice2, ProJifen2"));
            SqliteFloor::Statement &sale = floor->prepare(QStringLiteral(
                    "INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, SaleDate) "
                    "VALUES (?, 1, 1, 895.5, 5.0, ?) RETURNING SaleID"));
            SqliteFloor::Statement &card = floor->prepare(QStringLiteral(
                    "UPDATE User_Info SET User_ChuZhi = ROUND(User_ChuZhi - ?, 4) WHERE User_ID = "
                    "? AND User_ChuZhi >= ?"));
            SqliteFloor::Statement &detail = floor->prepare(QStringLiteral(
                    "INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, DaogouID, "
                    "ProName, OrderOther, ProJifen, ProPrice, ProSalePrice, ProShuliang) VALUES "
                    "(?, ?, 1, 1, 1, '产品', '', 1, 199.0, 179.1, 1)"));
            SqliteFloor::Statement &member = floor->prepare(QStringLiteral(
                    "UPDATE User_Info SET User_Num = ROUND(COALESCE(User_Num, 0) + 5.0, 4), "
                    "User_MoneyAll = ROUND(COALESCE(User_MoneyAll, 0) + 895.5, 4) WHERE User_ID = "
                    "?"));
            Cursor cursor { members };
            for (auto _ : state) {
                state.PauseTiming();
                const qint64 id = cursor.next();
                for (int n = 0; n < 5; ++n) {
                    add.bind(1, id).bind(2, 1).bind(3, 1).bind(4, 1).bind(5, 1).bind(
                            6, QStringLiteral("产品"));
                    add.step();
                    add.step();
                    add.reset();
                }
                state.ResumeTiming();
                floor->exec(QStringLiteral("BEGIN IMMEDIATE"));
                lock.bind(1, id);
                lock.readAll();
                take.bind(1, id);
                take.readAll();
                sale.bind(1, id).bind(2, QStringLiteral("2026-12-15 10:00:00"));
                sale.step();
                const qint64 saleId = sale.integer(0);
                sale.step();
                sale.reset();
                card.bind(1, 795.5).bind(2, id).bind(3, 795.5);
                card.step();
                card.reset();
                for (int n = 0; n < 5; ++n) {
                    detail.bind(1, saleId).bind(2, id);
                    detail.step();
                    detail.reset();
                }
                member.bind(1, id);
                member.step();
                member.reset();
                floor->exec(QStringLiteral("COMMIT"));
            }
        };
    }
    m_operations.push_back(postSale);

    // The statistics window as it opens: the totals and the first screen of lines.
    struct Range
    {
        const char *name;
        int days;
    };
    for (const Range range :
         { Range { kStatsDay, 1 }, Range { kStatsMonth, 30 }, Range { kStatsYear, 365 } }) {
        const QDate to(2026, 6, 30);
        const QDate from = to.addDays(1 - range.days);
        Operation stats { range.name,
                          [&db, from, to](benchmark::State &state) {
                              const Statistics service(db);
                              PagedQueryModel model;
                              for (auto _ : state) {
                                  benchmark::DoNotOptimize(service.totals(from, to));
                                  service.showLines(model, from, to);
                              }
                          },
                          {} };
        if (floor) {
            stats.floor = [floor, from, to](benchmark::State &state) {
                SqliteFloor::Statement &lines = floor->prepare(
                        QStringLiteral("select SUM(d.ProSalePrice*d.ProShuliang) as AllJinE, "
                                       "SUM(CAST(d.ProJifen AS BIGINT)*d.ProShuliang) as AllJifen, "
                                       "SUM(CAST(d.ProShuliang AS BIGINT)) as AllJianShu "
                                       "from S_Sale s join S_SaleDetail d on d.SaleID = s.SaleID "
                                       "where s.SaleDate >= ? and s.SaleDate < ?"));
                SqliteFloor::Statement &count = floor->prepare(
                        QStringLiteral("select COUNT(SaleID) as AllCishu from S_Sale "
                                       "where SaleDate >= ? and SaleDate < ?"));
                SqliteFloor::Statement &page = floor->prepare(QStringLiteral(
                        "select d.SaleDetailID as 序号, COALESCE(u.User_Card, '') as 卡号, "
                        "d.ProName as 产品名, d.ProSalePrice as 销售价, d.ProShuliang as 数量, "
                        "d.ProSalePrice*d.ProShuliang as 金额, "
                        "CAST(d.ProJifen AS BIGINT)*d.ProShuliang as 积分, s.SaleDate as 时间 "
                        "from S_Sale s join S_SaleDetail d on d.SaleID = s.SaleID "
                        "left join User_Info u on u.User_ID = d.UserID "
                        "where s.SaleDate >= ? and s.SaleDate < ? "
                        "order by s.SaleDate, d.SaleDetailID LIMIT 200 OFFSET 0"));
                const QString a = from.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
                const QString b = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
                for (auto _ : state) {
                    for (SqliteFloor::Statement *s : { &lines, &count, &page }) {
                        s->bind(1, a).bind(2, b);
                        benchmark::DoNotOptimize(s->readAll());
                    }
                }
            };
        }
        m_operations.push_back(stats);
    }

    Operation memberList { kMemberList,
                           [&db](benchmark::State &state) {
                               const MemberRegister service(db);
                               PagedQueryModel model;
                               for (auto _ : state) {
                                   service.showList(model, false);
                                   benchmark::DoNotOptimize(model.rowCount());
                               }
                           },
                           {} };
    if (floor) {
        memberList.floor = [floor](benchmark::State &state) {
            SqliteFloor::Statement &page = floor->prepare(MemberRegister::listQuery(false)
                                                          + QStringLiteral(" LIMIT 200 OFFSET 0"));
            for (auto _ : state)
                benchmark::DoNotOptimize(page.readAll());
        };
    }
    m_operations.push_back(memberList);

    // A name that one member in a thousand has: the search reads far into the
    // register before its first screen is full.
    const QString fragment = generatedNameOf(members / 2);
    Operation nameSearch { kNameSearch,
                           [&db, fragment](benchmark::State &state) {
                               const MemberRegister service(db);
                               PagedQueryModel model;
                               for (auto _ : state) {
                                   service.showMembersNamed(model, fragment);
                                   benchmark::DoNotOptimize(model.rowCount());
                               }
                           },
                           {} };
    if (floor) {
        nameSearch.floor = [floor, fragment](benchmark::State &state) {
            SqliteFloor::Statement &page = floor->prepare(
                    QStringLiteral("Select User_ID as 序号, User_Card as 卡号, User_Name as 姓名, "
                                   "User_Sex as 性别 "
                                   "from User_Info where User_Name LIKE ? Order by User_ID DESC "
                                   "LIMIT 200 OFFSET 0"));
            const QString pattern = QLatin1Char('%') + fragment + QLatin1Char('%');
            for (auto _ : state) {
                page.bind(1, pattern);
                benchmark::DoNotOptimize(page.readAll());
            }
        };
    }
    m_operations.push_back(nameSearch);
}
