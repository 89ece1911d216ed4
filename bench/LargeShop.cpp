/*
 * Builds a benchmark shop in a file inside a temporary directory. It creates the schema with an
 * admin account, then inserts one store, brand, category and assistant in a single transaction.
 * The same transaction then adds Members members, Products products and Sales sales.
 */
#include "LargeShop.h"

#include "data/PasswordHash.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Transaction.h"

using namespace vxr;

LargeShop::LargeShop()
{
    ConnectionSettings settings;
    settings.filePath = m_dir.filePath(QStringLiteral("large.vxr"));
    settings.createFile = true;
    m_db = std::make_unique<Database>(settings, QStringLiteral("bench"));
    m_db->open();
    schema::create(*m_db, { QStringLiteral("admin"), hashPassword(QStringLiteral("admin")) });

    // One transaction for the whole fill, committed at the end.
    Transaction tx(*m_db);
    execute(*m_db, QStringLiteral("insert into SL_Store (StoreName) values ('总店')"));
    execute(*m_db, QStringLiteral("insert into SL_Brand (BrandName) values ('品牌')"));
    execute(*m_db, QStringLiteral("insert into SL_ProSort (ProSortName) values ('上衣')"));
    execute(*m_db, QStringLiteral("insert into SL_Daogou (DaogouName) values ('小王')"));
    Query member(
            *m_db,
            QStringLiteral("insert into User_Info (User_Card, User_Name, User_ChuZhi, User_Num) "
                           "values (:card, :name, 1000000, 0)"));
    // cardOf pads to eight digits: member 7 gets card C00000007.
    for (int i = 0; i < Members; ++i)
        member.bind(QStringLiteral(":card"), cardOf(i))
                .bind(QStringLiteral(":name"), QStringLiteral("会员%1").arg(i))
                .exec();
    Query product(
            *m_db,
            QStringLiteral(
                    "insert into Pro2 (Pro2Card, Pro2Name, Pro2ShouJia, Pro2SortID, Pro2BrandID) "
                    "values (:code, :name, 199, 1, 1)"));
    for (int i = 0; i < Products; ++i)
        product.bind(QStringLiteral(":code"), codeOf(i))
                .bind(QStringLiteral(":name"), QStringLiteral("产品%1").arg(i))
                .exec();
    Query sale(
            *m_db,
            QStringLiteral(
                    "insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, SaleDate) "
                    "values (:user, 1, 1, 199, 1, :at)"));
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
    // Users cycle through 1 to Members, so sale 100000 goes to user 1 again. Dates step five
    // minutes from the start; 200000 sales span about 694 days.
    for (int i = 0; i < Sales; ++i)
        sale.bind(QStringLiteral(":user"), 1 + i % Members)
                .bindDateTime(QStringLiteral(":at"), start.addSecs(i * 300))
                .exec();
    tx.commit();
}
