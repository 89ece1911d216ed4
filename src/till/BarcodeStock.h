#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vxr {

class Database;
class StatementBatch;

// The kinds of stock movement (VxrStockMove.Kind).
namespace stockmove {
inline const QString Receipt = QStringLiteral("进货");
inline const QString Sale = QStringLiteral("销售");
inline const QString Return = QStringLiteral("退货");
inline const QString Count = QStringLiteral("盘点");
inline const QString Adjustment = QStringLiteral("调整");
} // namespace stockmove

// Pieces of one barcode into the stock (negative: out of it).
struct StockMove
{
    qint64 barcodeId = 0;
    qint64 pieces = 0;
};

// What the movements of one posting share: their kind, the posting's key (the
// sale, the return, the receipt or the count), who and when, and why.
struct StockPosting
{
    QString kind;
    qint64 postingId = 0;
    int adminId = 0;
    QString adminName;
    QDateTime at; // the database's own "now" when not set
    QString reason;
};

// The pieces on hand per barcode (VxrStock) and the movements that changed them
// (VxrStockMove). Every posting that sells, takes back, receives or counts goods
// moves them here, in its own transaction, beside the articles' counters. Stock
// may go below zero: a shop sells a piece before it is booked in.
//
// One movement per move given, in the order given; the barcodes' stock rows are
// written once each, in the order of their keys whatever the order of the
// moves, after the articles' rows, so two postings never hold two barcodes the
// other way round. A move of no pieces, or of no barcode, moves nothing.
void moveBarcodeStock(const Database &db, const QList<StockMove> &moves,
                      const StockPosting &posting);
// The same, added to the posting's batch of writes.
void moveBarcodeStock(const QList<StockMove> &moves, const StockPosting &posting,
                      StatementBatch &batch);

// The pieces on hand of a barcode; 0 for a barcode never moved.
qint64 barcodeOnHand(const Database &db, qint64 barcodeId);

} // namespace vxr
