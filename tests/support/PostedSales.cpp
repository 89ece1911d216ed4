/*
 * Drives the shop's own posting services with sales, bills, top-ups and redemptions written as
 * short text, so a test gets the rows and balances that real postings leave. itemsOf splits the
 * line text into items; memberOrder and retailBill add those items through OrderBook or
 * RetailBills and fill a payment request, which memberSale and retailSale pass to SalePosting or
 * RetailPosting with the fixture's clock. All work goes through the fixture's one database. When
 * no cash is given, the cash is whatever the card and the other tender leave of the amount due.
 */
#include "PostedSales.h"

#include "data/Members.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "members/Redemption.h"
#include "members/TopUp.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"

#include <QStringList>

namespace vxr::test {

namespace {

// One parsed line of the text: the part before 'x', the quantity, and the amount after '@'.
struct Item
{
    QString first; // price, or article number
    qint64 quantity = 0;
    Money last; // points, or sale price
};

// Splits on ';' into lines, each line on 'x', then the rest on '@'. For example, "12.50x2@3" gives
// first "12.50", quantity 2 and last 3. Empty pieces between semicolons are skipped.
QList<Item> itemsOf(const QString &lines)
{
    QList<Item> items;
    for (const QString &line : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList firstRest = line.split(QLatin1Char('x'));
        const QStringList qtyLast = firstRest[1].split(QLatin1Char('@'));
        items.append({ firstRest[0].trimmed(), qtyLast[0].trimmed().toLongLong(),
                       *Money::parse(qtyLast[1].trimmed()) });
    }
    return items;
}

QString adminName(int adminId)
{
    // Operator 1 is named admin, and any other id is named sales.
    return adminId == 1 ? QStringLiteral("admin") : QStringLiteral("sales");
}

} // namespace

Cashier PostedSales::cashier(int adminId) const
{
    // The cashier carries the fixture clock's fixed now, so every posting made through it has the
    // same time.
    return { adminId, adminName(adminId), 2, m_shop.clock.now() };
}

qint64 PostedSales::memberId(const QString &card) const
{
    return Members(m_shop.db()).idOfCard(card);
}

Balances PostedSales::balances(qint64 memberId) const
{
    // hold is called while this Transaction is alive, and the Transaction ends when the function
    // returns.
    Transaction tx(m_shop.db());
    return MemberBalances(m_shop.db()).hold(memberId);
}

TenderAmount PostedSales::tender(const QString &name, const char *amount,
                                 const QString &reference) const
{
    // Searches the shop's tenders by exact name and takes the first match. An unknown name stops
    // the run with qFatal instead of returning an empty tender.
    for (const Tender &t : Tenders(m_shop.db()).all())
        if (t.name == name)
            return { t, money(amount), reference };
    qFatal("no tender %s", qPrintable(name));
}

qint64 PostedSales::memberSale(const QString &card, const QString &lines, const char *fromCard,
                               int adminId, const TenderAmount &other, const char *cash)
{
    // Builds the whole order first, then posts it with the same operator id. Posting returns the
    // id this function returns.
    return SalePosting(m_shop.db(), m_shop.clock)
            .post(memberOrder(card, lines, fromCard, adminId, other, cash), adminId);
}

PaymentRequest PostedSales::memberOrder(const QString &card, const QString &lines,
                                        const char *fromCard, int adminId,
                                        const TenderAmount &other, const char *cash)
{
    const OrderBook book(m_shop.db());
    const qint64 member = memberId(card);
    PaymentRequest p;
    int n = 0;
    for (const Item &item : itemsOf(lines)) {
        NewOrderLine line;
        line.memberCard = card;
        // Every line gets the same store, brand, category and assistant. Only the product name,
        // the prices, the points and the quantity differ from line to line.
        line.storeName = QStringLiteral("东门分店");
        line.brandName = QStringLiteral("森林人");
        line.categoryName = QStringLiteral("裤子");
        line.assistantName = QStringLiteral("小李");
        line.adminId = adminId;
        // ++n numbers the products from 1 in line order: 货品1, 货品2 and so on.
        line.productName = QStringLiteral("货品%1").arg(++n);
        line.salePrice = *Money::parse(item.first);
        line.listPrice = line.salePrice;
        line.points = item.last;
        line.quantity = item.quantity;
        p.orderIds << book.addLine(line);
    }
    // The amount due and the points come from the book's totals for the member after the lines are
    // added, not from summing the parsed items here.
    const OrderTotals totals = book.totals(member);
    p.memberId = member;
    p.storeId = 2;
    p.enteredCard = card;
    p.amountDue = totals.amount;
    p.points = totals.points;
    p.storedValue = balances(member).storedValue;
    p.cardAmount = money(fromCard);
    p.other = other;
    // With cash null, cash is the rest of the amount due. For example, due 100, card 30 and other
    // tender 20 give cash 50.
    p.cash = cash ? money(cash) : p.amountDue - p.cardAmount - other.amount;
    return p;
}

qint64 PostedSales::retailSale(qint64 memberId, const QString &lines, const char *fromCard,
                               int adminId, const TenderAmount &other, const char *cash)
{
    return RetailPosting(m_shop.db(), m_shop.clock)
            .post(retailBill(memberId, lines, fromCard, adminId, other, cash), adminId);
}

RetailPaymentRequest PostedSales::retailBill(qint64 memberId, const QString &lines,
                                             const char *fromCard, int adminId,
                                             const TenderAmount &other, const char *cash)
{
    const RetailBills bills(m_shop.db());
    // Both the bill number and each line's date come from the fixed clock's date.
    const QString billNo = bills.newBillNo(m_shop.clock.now().date());
    for (const Item &item : itemsOf(lines)) {
        // The barcode is built from the article number. Article 3 gives 3 * 100 + 12 = 312, so the
        // barcode is "69200312". The article's name, list price and barcode id are then read back
        // from the database.
        const QString barcode = QStringLiteral("69200%1").arg(item.first.toInt() * 100 + 12);
        const RetailArticle article = bills.articleByBarcode(barcode);
        NewRetailLine line;
        line.billNo = billNo;
        line.billDate = m_shop.clock.now().date();
        line.barcode = barcode;
        line.scannedBarcodeId = article.barcodeId;
        line.storeName = QStringLiteral("东门分店");
        line.brandName = QStringLiteral("森林人");
        line.categoryName = QStringLiteral("裤子");
        line.assistantName = QStringLiteral("小李");
        line.adminId = adminId;
        line.productName = article.name;
        line.price = article.price;
        // The price comes from the article, but the sale price is the amount after '@'. Points per
        // piece are worked out from that sale price and the shop's loaded settings.
        line.salePrice = item.last;
        line.points = Money::fromWhole(pointsPerUnit(item.last, m_shop.settings.JifenSeting));
        line.quantity = item.quantity;
        bills.addLine(line);
    }
    const BillTotals totals = bills.totals(billNo);
    RetailPaymentRequest p;
    p.billNo = billNo;
    // memberId 0 makes a walk-in bill: it shows the fixed card text and a stored value of zero
    // Money, and it reads no balances.
    p.memberBill = memberId != 0;
    p.memberId = memberId;
    p.storeId = 2;
    p.cardShown = p.memberBill ? balances(memberId).card : QStringLiteral("XX20260314001");
    p.amountDue = totals.amount;
    p.pieces = totals.pieces;
    p.storedValue = p.memberBill ? balances(memberId).storedValue : Money();
    p.cardAmount = money(fromCard);
    p.other = other;
    // The rest falls to cash in the same way as in memberOrder.
    p.cash = cash ? money(cash) : p.amountDue - p.cardAmount - other.amount;
    return p;
}

void PostedSales::topUp(qint64 memberId, const char *amount, int adminId,
                        const TenderAmount &paidWith)
{
    // The tender and reference come from paidWith as given; a default TenderAmount is passed on
    // unchanged.
    TopUp(m_shop.db())
            .add(memberId, money(amount), cashier(adminId), paidWith.tender, paidWith.reference);
}

qint64 PostedSales::redeem(qint64 memberId, const char *value, const char *points, int adminId)
{
    // Posts the request built by redemption and returns only the cashId of the result.
    return Redemption(m_shop.db())
            .redeem(redemption(memberId, value, points, adminId), cashier(adminId))
            .cashId;
}

RedemptionRequest PostedSales::redemption(qint64 memberId, const char *value, const char *points,
                                          int adminId) const
{
    // The card is read from the member's current balances, so the member must already exist.
    const Balances now = balances(memberId);
    RedemptionRequest r;
    r.memberId = memberId;
    r.card = now.card;
    r.name = QStringLiteral("会员");
    r.goods = QStringLiteral("围巾");
    r.value = money(value);
    r.points = money(points);
    // The member pays in cash what the points do not cover. For example, value 50 and points 30
    // give cash 20.
    r.cash = r.value - r.points;
    r.admin = adminName(adminId);
    return r;
}

} // namespace vxr::test
