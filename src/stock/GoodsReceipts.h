#pragma once

#include "data/MemberBalances.h"
#include "data/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vxr {

class Database;

// One line of a goods receipt: pieces of one barcode, and what they cost when
// the shop wants to keep it.
struct GoodsReceiptLine
{
    qint64 barcodeId = 0;
    qint64 quantity = 0;
    std::optional<Money> cost; // of one piece
};

struct NewReceipt
{
    QString supplier; // optional
    QString memo; // optional
    QList<GoodsReceiptLine> lines;
};

// A posted receipt read back.
struct PostedReceipt
{
    qint64 receiptId = 0;
    QDateTime at;
    QString supplier, memo, adminName;
    qint64 pieces = 0;
    Money amount; // at retail price
    qint64 reverses = 0; // the receipt this one reverses; 0 for goods received
    qint64 reversedBy = 0; // the receipt that reverses this one; 0 while none
    struct Line
    {
        qint64 barcodeId = 0;
        QString barcode;
        qint64 quantity = 0;
        Money price;
        std::optional<Money> cost;
    };
    QList<Line> lines;
};

// Goods in (VxrReceipt, VxrReceiptLine). Posting a receipt is one transaction:
// the receipt and its lines, each article's pieces and retail value in stock
// (Pro_AllCunNum, Pro_AllCunJinE) up by the pieces and pieces × 零售价, and each
// barcode's stock up by its pieces with one 进货 movement per line. A posted
// receipt is never changed; a wrong one is reversed, once, by a receipt of the
// opposite quantities that names it, with the opposite movements.
class GoodsReceipts
{
public:
    static constexpr qint64 MaxQuantity = 99'999;

    explicit GoodsReceipts(const Database &db) : m_db(db) { }

    // Returns the new ReceiptID. Raises Refusal (no lines, a quantity out of
    // range, a barcode of no article, a cost out of range, a text too long)
    // with nothing written, or DbError.
    qint64 post(const NewReceipt &receipt, const Cashier &by) const;
    // Returns the ReceiptID of the reversal. Raises Refusal (no such receipt, a
    // reversal, one reversed already) or DbError.
    qint64 reverse(qint64 receiptId, const Cashier &by) const;

    std::optional<PostedReceipt> read(qint64 receiptId) const;

    static QString emptyMessage();
    static QString quantityMessage(const QString &barcode);
    static QString unknownBarcodeMessage();
    static QString costMessage(const QString &barcode);
    static QString notFoundMessage();
    static QString reversalMessage();
    static QString reversedAlreadyMessage(qint64 receiptId);

private:
    const Database &m_db;
};

} // namespace vxr
