#pragma once

#include "data/MemberBalances.h"
#include "data/Money.h"
#include "data/PostingMark.h"
#include "till/Tenders.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vxr {

class Database;

// One line of a sale as a return sees it.
struct ReturnableLine
{
    qint64 saleDetailId = 0;
    QString name;
    Money salePrice;
    qint64 points = 0; // of one piece
    qint64 sold = 0, returned = 0;
    qint64 barcodeId = 0; // a retail line's barcode; 0 for a member sale's line

    qint64 returnable() const { return sold - returned; }
};

// A sale with what has come back of it so far.
struct ReturnableSale
{
    qint64 saleId = 0;
    qint64 memberId = 0; // 0: a walk-in's retail sale
    QString memberCard, memberName;
    QDateTime saleDate;
    Money amount;
    Money cardPaid; // what the sale took from the member's card
    Money cardRefunded, cashRefunded; // by the returns so far
    // What each of the shop's other tenders (bank card, phone) still holds of
    // the sale: what it took less what returns paid back by it.
    QList<TenderAmount> otherKept;
    QList<ReturnableLine> lines; // in the sale's order

    // What may still go back to the card.
    Money cardRefundable() const;
};

// What the operator takes back: pieces of lines of one sale.
struct ReturnRequest
{
    qint64 saleId = 0;
    QList<std::pair<qint64, qint64>> pieces; // SaleDetailID, pieces
    bool allCash = false; // refund nothing to the card
    QString reason;
    // The posting's mark: a return whose answer was lost is found when it is
    // tried again, not posted twice.
    PostingMark mark;
};

// A posted return.
struct ReturnResult
{
    qint64 returnId = 0;
    Money amount, toCard, inCash;
    // Paid back by the other tenders the sale was paid with (positive amounts).
    QList<TenderAmount> toOthers;
    qint64 pieces = 0;
    Money points; // the points of the lines returned
    Money pointsShortfall; // what the member no longer had of them
};

// Returns of posted sales, member and retail alike. A sale's own rows never
// change: each return is a row of S_Return with its lines in S_ReturnDetail.
class SaleReturns
{
public:
    explicit SaleReturns(const Database &db) : m_db(db) { }

    // The sale number in a serial as the receipt prints it ("2008" and eight
    // digits), or a sale number typed as it is; nothing for any other text.
    static std::optional<qint64> saleIdOf(const QString &serialOrNumber);

    // The sale and its lines with the pieces returned so far. Refuses a sale
    // that does not exist.
    ReturnableSale load(qint64 saleId) const;

    // What the request takes back of the sale as loaded: amounts, the split of
    // the refund between the card, the other tenders the sale was paid with and
    // cash, points, pieces (no return ID yet).
    // Refuses no pieces, negative pieces, a line not of the sale, and more
    // pieces than remain.
    static ReturnResult plan(const ReturnableSale &sale, const ReturnRequest &request);

    // In one transaction: the return rows; the refund to the card up to what
    // the sale took from it (less what earlier returns put back), then to the
    // other tenders it was paid with up to what each still holds, the rest in
    // cash (all in cash when asked), with one tender row each; the member's points lowered by the
    // lines' points (never below zero: what is missing is recorded as the shortfall) and spending
    // by the refund, with the ledger row; a retail line's article counters moved back. Refuses,
    // writing nothing, no pieces, a line not of the sale, and more pieces than remain — also when
    // another till returned some meanwhile. A conflict with another till is tried again
    // (retryOnConflict).
    // A request whose mark is in the database already gives that return.
    ReturnResult post(const ReturnRequest &request, const Cashier &by) const;

    static QString nothingToReturnMessage();
    static QString tooManyMessage(const QString &line, qint64 returnable);

private:
    ReturnableSale read(qint64 saleId, bool hold) const;
    // A return as it was posted.
    ReturnResult posted(qint64 returnId) const;
    ReturnResult postOnce(const ReturnRequest &request, const QString &reason,
                          const Cashier &by) const;
    qint64 insertReturn(const ReturnableSale &sale, const ReturnResult &result,
                        const QString &reason, const Cashier &by) const;

    const Database &m_db;
};

} // namespace vxr
