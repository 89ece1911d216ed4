#pragma once

#include "data/MemberBalances.h"
#include "data/Money.h"
#include "till/Tenders.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vxr {

class Database;
class PostingMark;

// One line of a sale (S_SaleDetail), as written and as read back.
struct SaleLine
{
    qint64 saleDetailId = 0; // given by the database
    qint64 brandId = 0, categoryId = 0, assistantId = 0;
    QString name, memo;
    Money listPrice, salePrice;
    qint64 points = 0; // of one piece, a whole number
    qint64 quantity = 0;
    qint64 barcodeId = 0; // a retail line's barcode; 0 for a member sale's line
    // Read back: the code a receipt prints for the line, its category as stored
    // and then the line's number in eight digits.
    QString itemCode;
};

// A sale to write: its S_Sale row, its lines and the member's change.
struct NewSale
{
    qint64 memberId = 0; // 0: a walk-in
    int adminId = 0;
    qint64 storeId = 0;
    Money amount; // PriceAll; added to the member's spending
    Money points; // JiFenAll; added to the member's points
    QDateTime soldAt;
    qint64 pieces = 0; // NumAll (the retail bill's count; 0 for a member sale)
    QString billNo; // FBillNo; empty for a member sale
    // The kind of the member's ledger row (ledger::Sale or ledger::RetailSale);
    // empty when the sale touches no member.
    QString ledgerKind;
    Money cardAmount; // what the member's card pays
    // What one of the shop's other tenders pays; the rest of the amount is cash.
    TenderAmount other;
    QList<SaleLine> lines;
};

// A posted sale read back, for its receipt, a reprint, a return and its slip.
struct PostedSale
{
    qint64 saleId = 0;
    bool found = false; // the S_Sale row is there; its lines are read either way
    qint64 memberId = 0; // 0: a walk-in's, or no sale row
    int adminId = 0;
    qint64 storeId = 0;
    Money amount, points;
    QDateTime soldAt;
    qint64 pieces = 0;
    QString billNo;

    // The sale's member as the row is now; nothing when the row is gone.
    struct Member
    {
        QString card, name;
        Money points;
    };
    std::optional<Member> member;

    // From the sale's ledger row: what the card paid, the card it was then
    // (empty for a walk-in's sale), the member's points and the card's stored
    // value after the sale (nothing for a sale from before the ledger).
    Money cardPaid;
    QString cardPaidWith;
    std::optional<Money> pointsAfter;
    std::optional<Money> storedValueAfter;

    // What each tender took, in list order; adds up to the amount.
    QList<TenderAmount> tenders;
    // Of it, what was paid in cash (after the change).
    Money cashPaid() const;

    QList<SaleLine> lines; // by SaleDetailID
};

// What the sales of one operator came to in a period, member and retail alike.
struct SalesTaken
{
    qint64 sales = 0;
    Money amount;
};

// The one writer and the one reader of posted sales (S_Sale, S_SaleDetail and
// the sale's ledger row). Both run in the caller's transaction.
class SaleRecords
{
public:
    explicit SaleRecords(const Database &db) : m_db(db) { }

    // The S_Sale row, the member's balances with the ledger row (the member's
    // row first), the article counters of the retail lines (in key order), the
    // lines, then one tender row per tender used (adding up to the amount), and
    // the posting's mark when there is one. Everything after the S_Sale row goes
    // to the database in one batch. The member's balances are those the caller
    // holds (MemberBalances::hold in this transaction), or held here when not
    // given. Returns the new SaleID. Raises Refusal (a member that is gone, a
    // card that would go below zero, more taken by the card and the other
    // tender than the amount) or DbError.
    qint64 write(const NewSale &sale, const std::optional<Balances> &held = std::nullopt,
                 const PostingMark *mark = nullptr) const;

    // Held, the sale's row is taken until the transaction ends. Throws DbError.
    enum class Lock { None, Hold };
    PostedSale read(qint64 saleId, Lock lock = Lock::None) const;

    SalesTaken taken(int adminId, const QDateTime &from, const QDateTime &to) const;

private:
    const Database &m_db;
};

} // namespace vxr
