#include "ArticleCounters.h"

#include "data/Database.h"
#include "data/Query.h"

namespace vxr {

void moveArticleCounters(const Database &db, qint64 barcodeId, qint64 piecesSold, Money amountSold)
{
    const Money pieces = Money::fromWhole(piecesSold);
    Query q(db,
            QStringLiteral("UPDATE Pro_Huo SET Pro_AllSaleNum = COALESCE(Pro_AllSaleNum, 0) + :q1, "
                           "Pro_AllCunNum = COALESCE(Pro_AllCunNum, 0) - :q2, "
                           "Pro_AllSaleJinE = ROUND(COALESCE(Pro_AllSaleJinE, 0) + :a1, 4), "
                           "Pro_AllCunJinE = ROUND(COALESCE(Pro_AllCunJinE, 0) - :a2, 4) "
                           "WHERE Pro_HuoID = (SELECT k.Pro_HuoID FROM Pro_Tiao t JOIN Pro_Kuan k "
                           "ON k.Pro_KuanID = t.Pro_KuanID WHERE t.Pro_TiaoID = :tiao)"));
    q.bindMoney(QStringLiteral(":q1"), pieces)
            .bindMoney(QStringLiteral(":q2"), pieces)
            .bindMoney(QStringLiteral(":a1"), amountSold)
            .bindMoney(QStringLiteral(":a2"), amountSold)
            .bind(QStringLiteral(":tiao"), barcodeId)
            .exec();
}

} // namespace vxr
