#pragma once

#include "data/Money.h"
#include "data/TenderKinds.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vxr {

class Database;
class StatementBatch;

// A way of paying: cash, the card's stored value, or one of the shop's other
// tenders (SL_PayType).
struct Tender
{
    qint64 id = 0;
    QString name;
    TenderKind kind = TenderKind::Other;

    bool operator==(const Tender &) const = default;
};

// An amount taken by one tender (negative: paid back by it), with what the
// operator noted of it: the last digits of a bank card, a payment number.
struct TenderAmount
{
    Tender tender;
    Money amount;
    QString reference;
};

// What a posting's tender rows belong to, who wrote them, where and when.
struct TenderPosting
{
    QString kind; // one of payment::
    qint64 saleId = 0; // a sale, or the sale a return takes back
    qint64 returnId = 0;
    qint64 ledgerId = 0; // a top-up's ledger row
    int adminId = 0;
    qint64 storeId = 0;
    QDateTime at; // the database's own "now" when not set
};

// What one tender took in over a period: sales, top-ups, and what returns paid
// back by it (a positive amount).
struct TenderTakings
{
    Tender tender;
    Money sales, topUps, refunds;

    Money net() const { return sales + topUps - refunds; }
};

// The shop's tenders and the one writer and reader of tender rows
// (S_PayDetail). Rows are written in the caller's transaction, one per tender
// used, and never changed. Sales, top-ups and returns from before the rows
// were kept are read as the ledger says: a sale's card part from the card,
// the rest in cash; a top-up in cash; a return's refund to the card and in
// cash as the return recorded.
class Tenders
{
public:
    explicit Tenders(const Database &db) : m_db(db) { }

    // Every tender, in list order. Throws DbError.
    QList<Tender> all() const;
    // The shop's other tenders on show, in list order: what a payment may be
    // split with beside cash and the card.
    QList<Tender> offered() const;
    Tender cash() const;
    Tender storedValue() const;
    // One of the shop's other tenders; refuses one that is not in the list.
    Tender other(qint64 id) const;

    // How a sale's amount was taken: the card part, the other tender's part and
    // the rest in cash (each only when it is not 0). Refuses negative parts, a
    // non-cash part above what is left to pay, and an other tender not in the
    // list.
    QList<TenderAmount> ofPayment(Money amount, Money card, const TenderAmount &other) const;

    // Writes one row per amount that is not 0. Refuses a reference too long
    // for its column.
    void write(const TenderPosting &posting, const QList<TenderAmount> &amounts) const;
    // The same, added to the posting's batch of writes.
    void write(const TenderPosting &posting, const QList<TenderAmount> &amounts,
               StatementBatch &batch) const;

    // What a sale took by each tender, in list order.
    QList<TenderAmount> ofSale(qint64 saleId) const;
    // What a return paid back by each tender (negative amounts), in list order.
    QList<TenderAmount> ofReturn(qint64 returnId) const;
    // What of a sale is still with each tender: what the sale took by it less
    // what its returns paid back by it, in list order.
    QList<TenderAmount> keptOfSale(qint64 saleId) const;

    // Each tender's takings from `from` to before `to`, of one operator or of
    // everyone; only tenders with rows, in list order.
    QList<TenderTakings> takings(const QDateTime &from, const QDateTime &to,
                                 std::optional<int> adminId = std::nullopt) const;

    // The tender rows of every posting, those from before the rows were kept
    // read as the ledger says, as a subquery with the columns Kind, SaleID,
    // ReturnID, LedgerID, PayTypeID, Amount, PayRef, AdminID, StoreID, PayDate.
    static QString rowsSql();

    // The column that holds a reference, and how many characters it takes.
    static constexpr int ReferenceLength = 50;

private:
    Tender ofKind(TenderKind kind) const;
    // The first tender of each kind, in the kinds' order.
    QList<Tender> ofKinds(const QList<TenderKind> &kinds) const;
    QList<TenderAmount> amountsOf(const QString &where, const QString &placeholder,
                                  qint64 id) const;

    const Database &m_db;
};

} // namespace vxr
