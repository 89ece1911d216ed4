#pragma once

#include "data/Money.h"
#include "data/PagedQueryModel.h"
#include "till/LinePricing.h"

#include <QString>

#include <optional>

namespace vxr {

class Database;

// A catalogue product found by its code.
struct CatalogueProduct
{
    QString categoryName, brandName, name, listPrice;
};

// One item to add to a member's open order, as the window holds it. The IDs are
// found from the names shown; a name that finds nothing stores 0.
struct NewOrderLine
{
    QString memberCard;
    QString storeName;
    QString brandName;
    QString categoryName;
    QString assistantName;
    int adminId = 0;
    QString productName;
    Money listPrice;
    Money salePrice;
    Money points; // points of one unit
    qint64 quantity = 0;
    QString memo;
};

struct OrderTotals
{
    Money amount;
    Money points;
};

// The grid of a member's open order: titles are the query's aliases, amounts are
// shown as general number text whichever engine answered.
class OrderLinesModel final : public PagedQueryModel
{
    Q_OBJECT
public:
    explicit OrderLinesModel(QObject *parent = nullptr);
};

// A member's open order: the S_Order lines written by a consumption window and
// not yet paid.
class OrderBook
{
public:
    explicit OrderBook(const Database &db) : m_db(db) { }

    // The first catalogue product with exactly this code, if any.
    std::optional<CatalogueProduct> productByCode(const QString &code) const;

    // The largest quantity a line may hold (the column's integer range).
    static constexpr qint64 MaxQuantity = MaxLineWhole;

    // Writes one line at once; returns its OrderID. Refuses (Refusal) a card that
    // is nobody's, negative amounts, a quantity outside 1 … MaxQuantity, and a
    // name or memo longer than its column; MoneyError when a line total is out of
    // range.
    qint64 addLine(const NewOrderLine &line) const;
    static QString negativeMessage();
    static QString quantityMessage();
    void deleteLine(qint64 orderId) const;
    void deleteMemberLines(qint64 memberId) const;

    // Runs the line query of the member into the model (no rows for an ID that is
    // nobody's), newest line last.
    void showLines(OrderLinesModel &model, qint64 memberId) const;
    OrderTotals totals(qint64 memberId) const;

private:
    const Database &m_db;
};

} // namespace vxr
