/*
 * Keeps the stock-system articles' running counters (Pro_Huo) in step with sales, returns and
 * receipts. Each entry point maps the moves' barcodes to articles with one query (articlesOf) and
 * sums the moves per article (byArticle). It then adds one UPDATE per article to a StatementBatch,
 * in ascending article key. The two-argument moveArticleCounters makes its own batch and runs it
 * at once, while the batch overloads leave running the writes to the caller's posting. Moves whose
 * barcode reaches no article are dropped before summing.
 */
#include "ArticleCounters.h"

#include "data/Database.h"
#include "data/Query.h"
#include "data/StatementBatch.h"

#include <QHash>
#include <QMap>
#include <QStringList>

namespace vxr {

namespace {

// Per-article totals; pieces are held as Money so they are bound through bindMoney like the
// amounts.
struct Movement
{
    Money pieces;
    Money amount;
};

// The article of each barcode, read at once; a barcode whose style or article
// is gone has none.
QHash<qint64, qint64> articlesOf(const Database &db, const QList<ArticleMove> &moves)
{
    // Distinct barcodes in first-seen order, so each gets one placeholder in the IN list.
    QList<qint64> barcodes;
    for (const ArticleMove &move : moves)
        if (!barcodes.contains(move.barcodeId))
            barcodes.append(move.barcodeId);
    QHash<qint64, qint64> articles;
    // With no moves no query is made and the map stays empty, so every move is later skipped.
    if (barcodes.isEmpty())
        return articles;
    // One named placeholder per barcode: three barcodes give ":tiao0, :tiao1, :tiao2", bound by
    // the same index below.
    QStringList marks;
    for (qsizetype i = 0; i < barcodes.size(); ++i)
        marks << QStringLiteral(":tiao%1").arg(i);
    // The inner joins drop a barcode whose style or article row is missing, so it never enters the
    // map.
    Query q(db,
            QStringLiteral("select t.Pro_TiaoID, k.Pro_HuoID from Pro_Tiao t join Pro_Kuan k on "
                           "k.Pro_KuanID = t.Pro_KuanID join Pro_Huo h on h.Pro_HuoID = "
                           "k.Pro_HuoID where t.Pro_TiaoID in (%1)")
                    .arg(marks.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < barcodes.size(); ++i)
        q.bind(marks[i], barcodes[i]);
    q.exec();
    // Each row maps a barcode key to its article key.
    while (q.next())
        articles.insert(q.integer(QStringLiteral("Pro_TiaoID")),
                        q.integer(QStringLiteral("Pro_HuoID")));
    return articles;
}

} // namespace

void moveArticleCounters(const Database &db, const QList<ArticleMove> &moves)
{
    StatementBatch batch(db);
    moveArticleCounters(db, moves, batch);
    batch.exec();
}

namespace {

// The moves summed per article, ordered by the article's key.
QMap<qint64, Movement> byArticle(const Database &db, const QList<ArticleMove> &moves)
{
    // Barcodes are resolved once per call, not once per move.
    const QHash<qint64, qint64> articles = articlesOf(db, moves);
    QMap<qint64, Movement> summed;
    for (const ArticleMove &move : moves) {
        const auto article = articles.constFind(move.barcodeId);
        // A barcode of no article moves nothing.
        if (article == articles.constEnd())
            continue;
        // operator[] creates a zeroed entry on first use; e.g. two lines of article 7 selling 2
        // and 1 and a return of -1 sum to 2 pieces.
        Movement &m = summed[*article];
        m.pieces += Money::fromWhole(move.piecesSold);
        m.amount += move.amountSold;
    }
    return summed;
}

} // namespace

// QMap iterates in ascending key, so the updates enter the batch in article key order. COALESCE
// counts a null counter as 0. Each placeholder name is bound separately, so the same pieces and
// amount go in twice.
void moveArticleCounters(const Database &db, const QList<ArticleMove> &moves, StatementBatch &batch)
{
    const QMap<qint64, Movement> summed = byArticle(db, moves);
    for (auto it = summed.cbegin(); it != summed.cend(); ++it)
        batch.add(QStringLiteral(
                          "UPDATE Pro_Huo SET Pro_AllSaleNum = COALESCE(Pro_AllSaleNum, 0) + :q1, "
                          "Pro_AllCunNum = COALESCE(Pro_AllCunNum, 0) - :q2, "
                          "Pro_AllSaleJinE = ROUND(COALESCE(Pro_AllSaleJinE, 0) + :a1, 4), "
                          "Pro_AllCunJinE = ROUND(COALESCE(Pro_AllCunJinE, 0) - :a2, 4) "
                          "WHERE Pro_HuoID = :article"))
                .bindMoney(QStringLiteral(":q1"), it->pieces)
                .bindMoney(QStringLiteral(":q2"), it->pieces)
                .bindMoney(QStringLiteral(":a1"), it->amount)
                .bindMoney(QStringLiteral(":a2"), it->amount)
                .bind(QStringLiteral(":article"), it.key());
}

// Only the stock counters change: a receipt raises them, and negative moves (a reversal) lower
// them.
void receiveArticleCounters(const Database &db, const QList<ArticleMove> &moves,
                            StatementBatch &batch)
{
    const QMap<qint64, Movement> summed = byArticle(db, moves);
    for (auto it = summed.cbegin(); it != summed.cend(); ++it)
        batch.add(QStringLiteral("UPDATE Pro_Huo SET Pro_AllCunNum = COALESCE(Pro_AllCunNum, 0) + "
                                 ":q, Pro_AllCunJinE = ROUND(COALESCE(Pro_AllCunJinE, 0) + :a, 4) "
                                 "WHERE Pro_HuoID = :article"))
                .bindMoney(QStringLiteral(":q"), it->pieces)
                .bindMoney(QStringLiteral(":a"), it->amount)
                .bind(QStringLiteral(":article"), it.key());
}

} // namespace vxr
