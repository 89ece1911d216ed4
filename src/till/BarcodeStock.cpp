/*
 * Records stock per barcode with two multi-row statements added to a StatementBatch. The first is
 * an upsert that adds each barcode's net pieces to VxrStock.OnHand. The second inserts one
 * VxrStockMove row per kept move, carrying the posting's shared fields. The overload taking a
 * Database makes its own batch and runs it, and barcodeOnHand reads the resulting OnHand back.
 */
#include "BarcodeStock.h"

#include "data/Database.h"
#include "data/Query.h"
#include "data/StatementBatch.h"

#include <QMap>
#include <QStringList>

namespace vxr {

void moveBarcodeStock(const Database &db, const QList<StockMove> &moves,
                      const StockPosting &posting)
{
    StatementBatch batch(db);
    moveBarcodeStock(moves, posting, batch);
    batch.exec();
}

void moveBarcodeStock(const QList<StockMove> &moves, const StockPosting &posting,
                      StatementBatch &batch)
{
    // E.g. moves (5,+2), (3,-1), (5,+1) give {3:-1, 5:+3} here, while kept holds all three in the
    // given order.
    QMap<qint64, qint64> byBarcode; // ordered by the barcode's key
    QList<StockMove> kept;
    for (const StockMove &move : moves) {
        // Non-positive barcode keys and zero quantities are skipped in both the sum and the
        // movement rows.
        if (move.barcodeId <= 0 || move.pieces == 0)
            continue;
        byBarcode[move.barcodeId] += move.pieces;
        kept.append(move);
    }
    // Nothing left means no statement is added at all.
    if (kept.isEmpty())
        return;

    // One statement for every barcode: on a server each is a round trip. A
    // barcode's first movement makes its row.
    QStringList rows;
    // Placeholders are numbered by position in the map; the binding loop below walks the same map
    // in the same order, so :tiaoN and :qN match.
    for (qsizetype n = 0; n < byBarcode.size(); ++n)
        rows << QStringLiteral("(:tiao%1, :q%1)").arg(n);
    // ON CONFLICT needs a unique constraint on Pro_TiaoID, and it adds the new quantity to the
    // existing OnHand instead of replacing it.
    StatementBatch::Statement &stock = batch.add(
            QStringLiteral("INSERT INTO VxrStock (Pro_TiaoID, OnHand) VALUES ")
            + rows.join(QStringLiteral(", "))
            + QStringLiteral(" ON CONFLICT (Pro_TiaoID) DO UPDATE SET OnHand = VxrStock.OnHand "
                             "+ excluded.OnHand"));
    qsizetype n = 0;
    for (auto it = byBarcode.cbegin(); it != byBarcode.cend(); ++it, ++n)
        stock.bind(QStringLiteral(":tiao%1").arg(n), it.key())
                .bind(QStringLiteral(":q%1").arg(n), it.value());

    // An invalid QDateTime leaves MoveDate out of the column list, so the table's default fills
    // it.
    const bool stamped = posting.at.isValid();
    const QString at = stamped ? QStringLiteral(", :at") : QString();
    QStringList values;
    // The shared placeholders recur in every row and are bound once; only :tiaoI and :qI differ
    // per row.
    for (qsizetype i = 0; i < kept.size(); ++i)
        values << QStringLiteral("(:kind, :tiao%1, :q%1, :posting, :admin, :adminName, :reason")
                                .arg(i)
                        + at + QLatin1Char(')');
    StatementBatch::Statement &movement = batch.add(
            QStringLiteral("INSERT INTO VxrStockMove (Kind, Pro_TiaoID, Quantity, PostingID, "
                           "AdminID, AdminName, Reason%1) VALUES ")
                    .arg(stamped ? QStringLiteral(", MoveDate") : QString())
            + values.join(QStringLiteral(", ")));
    movement.bind(QStringLiteral(":kind"), posting.kind)
            .bind(QStringLiteral(":posting"), posting.postingId)
            .bind(QStringLiteral(":admin"), posting.adminId)
            .bind(QStringLiteral(":adminName"), posting.adminName)
            .bind(QStringLiteral(":reason"), posting.reason);
    if (stamped)
        movement.bindDateTime(QStringLiteral(":at"), posting.at);
    for (qsizetype i = 0; i < kept.size(); ++i)
        movement.bind(QStringLiteral(":tiao%1").arg(i), kept[i].barcodeId)
                .bind(QStringLiteral(":q%1").arg(i), kept[i].pieces);
}

// A barcode with no VxrStock row reads as 0.
qint64 barcodeOnHand(const Database &db, qint64 barcodeId)
{
    Query q(db, QStringLiteral("SELECT OnHand FROM VxrStock WHERE Pro_TiaoID = :tiao"));
    q.bind(QStringLiteral(":tiao"), barcodeId).exec();
    return q.next() ? q.integer(QStringLiteral("OnHand")) : 0;
}

} // namespace vxr
