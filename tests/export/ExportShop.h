/*
 * Builds ExportShop, a ShopFixture started empty and filled through Query with the brands,
 * assistants, members and sales listed above the struct. The constructor calls addMember, addSale
 * and addLine in that order. addLine takes the SaleID that addSale returned. The member, brand and
 * assistant arguments are the IDs 1 to 4, 1 and 2 given by insertion order, so reordering the
 * inserts changes every figure. Names holding commas, quotes, line breaks and a leading = test how
 * exports quote text. kMarch1, kMarch31 and kDay bound the month and the day that the listed
 * totals cover.
 */
#pragma once

// A small fixed history for the export and chart tests, with every figure
// worked out by hand below.

#include "ShopFixture.h"
#include "data/Query.h"

namespace vxr::test {

inline const QDate kMarch1(2026, 3, 1);
inline const QDate kMarch31(2026, 3, 31);
// Day totals trace as 199.5 + 36.5 + 30 = 266 from S2 and S3, with S4 counted among the 3 sales.
// S1 and S5 sit one second before and exactly at the day's edges.
inline const QDate kDay(2026, 3, 14);

// Brands 1 雅衣, 2 森林人; assistants 1 小王, 2 小李. Members (IDs 1 to 4):
//   1 "0001" 张三, 李四 (a comma), 120 points, spent 1234.5, stored 100.25,
//     born 1985-07-09, tel 0571-8888, mobile +86 13800000000, in 2026-01-02 09:30
//   2 "0002" 王"小"五 (quotes), 3 "0003" 赵 + line break + 六, 4 "0004" =HYPERLINK("x"),
//     with spending 50, 3000, 0.
// Sales (S4 has no lines; S3 is a walk-in customer's):
//   S1 03-13 23:59:59 member 1: 衬衫, 白 89.9 × 2, 8 points, 雅衣, 小王 → 179.8
//   S2 03-14 00:00:00 member 2: 牛仔裤 199.5 × 1, 19 points, 森林人, 小李 → 199.5
//                               "加厚"外套 9.125 × 4, 0 points, 雅衣, 小李 → 36.5
//   S3 03-14 18:30:00 walk-in: 袜子 + line break + 两双 10 × 3, no brand or assistant → 30
//   S4 03-14 12:00:00 member 1, no lines
//   S5 03-15 00:00:00 member 3: 围巾 50 × 1, 5 points, 森林人, 小李 → 50
//   S6 03-01 10:00:00 member 2: 衬衫, 白 89.9 × 1, 8 points, 雅衣, 小王 → 89.9
// 14 March: amount 266, points 19, 3 sales, 8 pieces.
// March: amount 585.7, points 48, 6 sales, 12 pieces.
struct ExportShop : ShopFixture
{
    // Starts from Shop::Empty so the first inserted brand, assistant and member each get ID 1.
    ExportShop() : ShopFixture(Shop::Empty)
    {
        t.exec(QStringLiteral("INSERT INTO SL_Brand (BrandName) VALUES ('雅衣')"));
        t.exec(QStringLiteral("INSERT INTO SL_Brand (BrandName) VALUES ('森林人')"));
        t.exec(QStringLiteral("INSERT INTO SL_Daogou (DaogouName) VALUES ('小王')"));
        t.exec(QStringLiteral("INSERT INTO SL_Daogou (DaogouName) VALUES ('小李')"));
        addMember(QStringLiteral("0001"), QStringLiteral("张三, 李四"), QStringLiteral("120"),
                  QStringLiteral("1234.5"), QStringLiteral("100.25"), QDate(1985, 7, 9),
                  QStringLiteral("0571-8888"), QStringLiteral("+86 13800000000"),
                  QDateTime(QDate(2026, 1, 2), QTime(9, 30)));
        addMember(QStringLiteral("0002"), QStringLiteral("王\"小\"五"), QStringLiteral("0"),
                  QStringLiteral("50"), QStringLiteral("0"), QDate(1990, 1, 1), QString(),
                  QString(), QDateTime(QDate(2026, 1, 3), QTime(10, 0)));
        addMember(QStringLiteral("0003"), QStringLiteral("赵\n六"), QStringLiteral("5"),
                  QStringLiteral("3000"), QStringLiteral("0"), QDate(2000, 12, 31), QString(),
                  QString(), QDateTime(QDate(2026, 1, 4), QTime(11, 0)));
        addMember(QStringLiteral("0004"), QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("0"),
                  QStringLiteral("0"), QStringLiteral("0"), QDate(2001, 2, 3), QString(), QString(),
                  QDateTime(QDate(2026, 1, 5), QTime(12, 0)));

        // At 23:59:59 the day before, it must stay out of the 14 March totals but count for March.
        const qint64 s1 = addSale(QDateTime(kDay.addDays(-1), QTime(23, 59, 59)), 1);
        addLine(s1, 1, QStringLiteral("衬衫, 白"), QStringLiteral("89.9"), 2, 8, 1, 1);
        const qint64 s2 = addSale(QDateTime(kDay, QTime(0, 0)), 2);
        addLine(s2, 2, QStringLiteral("牛仔裤"), QStringLiteral("199.5"), 1, 19, 2, 2);
        // 9.125 × 4 = 36.5, with brand 1 but assistant 2, unlike the sale's other line.
        addLine(s2, 2, QStringLiteral("\"加厚\"外套"), QStringLiteral("9.125"), 4, 0, 1, 2);
        const qint64 s3 = addSale(QDateTime(kDay, QTime(18, 30)), 0);
        // Zero for member, brand and assistant gives the walk-in line with no brand or assistant
        // listed above.
        addLine(s3, 0, QStringLiteral("袜子\n两双"), QStringLiteral("10"), 3, 0, 0, 0);
        // Has no lines and its ID is not needed, yet it counts as one of the day's 3 sales and the
        // month's 6.
        addSale(QDateTime(kDay, QTime(12, 0)), 1);
        const qint64 s5 = addSale(QDateTime(kDay.addDays(1), QTime(0, 0)), 3);
        addLine(s5, 3, QStringLiteral("围巾"), QStringLiteral("50"), 1, 5, 2, 2);
        // Month amount is 179.8 + 199.5 + 36.5 + 30 + 50 + 89.9 = 585.7. The stated 48 points
        // equal 8×2 + 19 + 5 + 8.
        const qint64 s6 = addSale(QDateTime(kMarch1, QTime(10, 0)), 2);
        addLine(s6, 2, QStringLiteral("衬衫, 白"), QStringLiteral("89.9"), 1, 8, 1, 1);
    }

    // points, spent and stored are parsed with Money::parse and dereferenced, so each must be
    // valid money text. Sex is always '男'.
    void addMember(const QString &card, const QString &name, const QString &points,
                   const QString &spent, const QString &stored, const QDate &birthday,
                   const QString &tel, const QString &mobile, const QDateTime &input)
    {
        Query q(db(),
                QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Sex, "
                               "User_Brithday, User_Tel, User_Mobi, User_Num, User_MoneyAll, "
                               "User_ChuZhi, User_InputDate) VALUES (:card, :name, '男', "
                               ":birthday, :tel, :mobi, :points, :spent, :stored, :input)"));
        // An empty tel or mobile is bound as an invalid QVariant, so the column gets NULL rather
        // than empty text.
        q.bind(QStringLiteral(":card"), card)
                .bind(QStringLiteral(":name"), name)
                .bindDate(QStringLiteral(":birthday"), birthday)
                .bind(QStringLiteral(":tel"), tel.isEmpty() ? QVariant() : QVariant(tel))
                .bind(QStringLiteral(":mobi"), mobile.isEmpty() ? QVariant() : QVariant(mobile))
                .bindMoney(QStringLiteral(":points"), *Money::parse(points))
                .bindMoney(QStringLiteral(":spent"), *Money::parse(spent))
                .bindMoney(QStringLiteral(":stored"), *Money::parse(stored))
                .bindDateTime(QStringLiteral(":input"), input)
                .exec();
    }

    // Inserts a sale with AdminID and StoreID 1 and zero totals, then returns the SaleID from
    // RETURNING. A memberId of 0 is used for the walk-in sale.
    qint64 addSale(const QDateTime &at, qint64 memberId)
    {
        Query q(db(),
                QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, "
                               "JiFenAll, SaleDate) VALUES (:user, 1, 1, 0, 0, :at) "
                               "RETURNING SaleID"));
        q.bind(QStringLiteral(":user"), memberId).bindDateTime(QStringLiteral(":at"), at).exec();
        // Moves onto the returned row so integer can read SaleID.
        q.next();
        return q.integer(QStringLiteral("SaleID"));
    }

    // price fills both ProPrice and ProSalePrice through the one :price placeholder.
    void addLine(qint64 saleId, qint64 memberId, const QString &name, const QString &price,
                 int quantity, int points, int brandId, int assistantId)
    {
        Query q(db(),
                QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, DaogouID, "
                               "ProName, ProPrice, ProSalePrice, ProJifen, ProShuliang) "
                               "VALUES (:sale, :user, :brand, :assistant, :name, :price, "
                               ":price, :points, :qty)"));
        q.bind(QStringLiteral(":sale"), saleId)
                .bind(QStringLiteral(":user"), memberId)
                .bind(QStringLiteral(":brand"), brandId)
                .bind(QStringLiteral(":assistant"), assistantId)
                .bind(QStringLiteral(":name"), name)
                .bindMoney(QStringLiteral(":price"), *Money::parse(price))
                .bind(QStringLiteral(":points"), points)
                .bind(QStringLiteral(":qty"), quantity)
                .exec();
    }
};

} // namespace vxr::test
