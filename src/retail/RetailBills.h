#pragma once

#include "data/Money.h"
#include "till/LinePricing.h"
#include "till/SaleRecords.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vxr {

class Database;
class PagedQueryModel;

// An article of the stock system, found through one of its barcodes.
struct RetailArticle
{
    qint64 barcodeId = 0; // Pro_TiaoID
    QString name;
    Money price; // the article's sale price
    // The names of its category and brand; none when the list has no such row.
    std::optional<QString> categoryName;
    std::optional<QString> brandName;
    QString memo;
};

// One line of a retail bill as the bill window holds it. Prices and points are
// stored as whole numbers (truncated); the line amount keeps the discount price
// as shown, so the bill's total is exactly what the operator saw added.
struct NewRetailLine
{
    QString billNo;
    QDate billDate;
    QString barcode;
    // The barcode whose article the fields were filled from; the line is refused
    // when the barcode typed names another (or nothing was looked up).
    qint64 scannedBarcodeId = 0;
    QString storeName, brandName, categoryName, assistantName;
    int adminId = 0;
    QString productName;
    Money price;
    Money salePrice;
    Money points; // points of one piece, as shown
    qint64 quantity = 0;
    QString memo;
};

// A stored line of a bill, as the payment posts it: the sale line it becomes
// (its prices whole numbers), and the line amount as added.
struct BillLine
{
    qint64 orderId = 0;
    SaleLine sold;
    Money amount;
};

// What a bill holds: the sum of its line amounts, pieces and points.
struct BillTotals
{
    Money amount;
    qint64 pieces = 0;
    Money points;
};

// The retail till's bills: their numbers, the barcode lookup in the stock
// system's tables, and the bill's lines (S_Order rows carrying the bill number).
class RetailBills
{
public:
    explicit RetailBills(const Database &db) : m_db(db) { }

    // Year, month and day without leading zeros, then a serial number that grows
    // with the lines ever written. A number already handed out, or used by any
    // line or sale, is skipped; the number returned is reserved for this bill, so
    // no other till gets it.
    QString newBillNo(const QDate &date) const;
    // "XX", year, month and day, then one more than the cards that contain "XX".
    QString newRetailNo(const QDate &date) const;
    // The User_ID of the first member named by the retail number; 0 when none.
    qint64 walkInMemberId(const QString &retailNo) const;

    // The article of a barcode (trimmed). An unknown barcode, or one whose
    // article is gone, raises LineRefusal at the barcode; one whose style is gone
    // raises Refusal.
    RetailArticle articleByBarcode(const QString &barcode) const;

    // The points a price earns: the price truncated to whole money, ÷ 100 × the
    // points rate read afresh from the settings row; "0" when below 10. Raises
    // MoneyError for a text that is no amount.
    QString pointsText(const QString &price) const;

    // The quantity typed: a whole number of at least one piece. Raises
    // LineRefusal otherwise.
    static qint64 quantityOf(const QString &typed);

    // Writes one line in its own transaction; returns its OrderID. Refusals
    // (LineRefusal, MoneyError) write nothing; a database failure raises
    // DbError with the statement that failed, rolled back.
    qint64 addLine(const NewRetailLine &line) const;
    // Deletes a line of the bill in its own transaction. A database failure
    // raises DbError, rolled back.
    void deleteLine(const QString &billNo, qint64 orderId) const;

    // The bill's lines with their eleven titles, in the order they were added;
    // no rows for an empty bill number.
    void showLines(PagedQueryModel &model, const QString &billNo) const;
    // The stored lines of the bill, in the order they were added, and their sums.
    QList<BillLine> lines(const QString &billNo) const;
    BillTotals totals(const QString &billNo) const;
    static BillTotals totalsOf(const QList<BillLine> &lines);

    // The discount factors offered, from 1 down to 0.10.
    static const QStringList &discountFactors();

    static QString quantityMessage();
    static QString scanFirstMessage();

private:
    const Database &m_db;
};

} // namespace vxr
