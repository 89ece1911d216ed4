#include "ArticleCounters.h"

#include "data/Database.h"
#include "data/Query.h"

#include <QMap>

namespace vxr {

namespace {

struct Movement
{
    Money pieces;
    Money amount;
};

// The article of a barcode; none when the barcode, its style or its article is gone.
std::optional<qint64> articleOf(const Database &db, qint64 barcodeId)
{
    Query q(db,
            QStringLiteral("select k.Pro_HuoID from Pro_Tiao t join Pro_Kuan k on k.Pro_KuanID = "
                           "t.Pro_KuanID join Pro_Huo h on h.Pro_HuoID = k.Pro_HuoID where "
                           "t.Pro_TiaoID = :tiao"));
    q.bind(QStringLiteral(":tiao"), barcodeId).exec();
    if (!q.next())
        return std::nullopt;
    return q.integer(QStringLiteral("Pro_HuoID"));
}

} // namespace

void moveArticleCounters(const Database &db, const QList<ArticleMove> &moves)
{
    QMap<qint64, Movement> byArticle; // ordered by the article's key
    for (const ArticleMove &move : moves) {
        if (const std::optional<qint64> article = articleOf(db, move.barcodeId)) {
            Movement &m = byArticle[*article];
            m.pieces += Money::fromWhole(move.piecesSold);
            m.amount += move.amountSold;
        }
    }
    for (auto it = byArticle.cbegin(); it != byArticle.cend(); ++it) {
        Query q(db,
                QStringLiteral(
                        "UPDATE Pro_Huo SET Pro_AllSaleNum = COALESCE(Pro_AllSaleNum, 0) + :q1, "
                        "Pro_AllCunNum = COALESCE(Pro_AllCunNum, 0) - :q2, "
                        "Pro_AllSaleJinE = ROUND(COALESCE(Pro_AllSaleJinE, 0) + :a1, 4), "
                        "Pro_AllCunJinE = ROUND(COALESCE(Pro_AllCunJinE, 0) - :a2, 4) "
                        "WHERE Pro_HuoID = :article"));
        q.bindMoney(QStringLiteral(":q1"), it->pieces)
                .bindMoney(QStringLiteral(":q2"), it->pieces)
                .bindMoney(QStringLiteral(":a1"), it->amount)
                .bindMoney(QStringLiteral(":a2"), it->amount)
                .bind(QStringLiteral(":article"), it.key())
                .exec();
    }
}

} // namespace vxr
