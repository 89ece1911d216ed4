/*
 * Reads and writes a member's open order lines in S_Order and feeds the grid that lists them.
 * addLine checks the amounts again and resolves the member and four names to keys in one lookup.
 * It then checks that the order's totals still fit with the new line, inserts the line and returns
 * the new OrderID. showLines runs a fixed aliased query into OrderLinesModel, whose constructor
 * formats the amount columns, and totals sums the stored line totals that addLine checks against.
 * productByCode reads the catalogue view, and the two delete methods remove one line or all of a
 * member's lines.
 */
#include "OrderBook.h"

#include "data/InputChecks.h"
#include "data/Lookups.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Texts.h"

namespace vxr {

namespace {

// showLines appends a bound member parameter to this text. The aliases become the grid's column
// titles, and column 0 is the OrderID the panel reads back.
const QString kLineQuery = QStringLiteral(
        "select OrderID as 序号,ProSortName as 类别,ProName as 产品,ProPrice as 价格, ProSalePrice "
        "as "
        "打折价,ProJifen as 积分,ProShuliang as 数量,ProSalePrice2 as 总价格,ProJifen2 as 总积分,"
        "brandName as 品牌,DaogouName as 导购,StoreName as 店名 from S_Order_All where UserID=");

// Columns 价格 to 总积分 hold amounts and points.
constexpr int kFirstNumberColumn = 3;
// Counting 序号 as 0, index 3 is 价格 and index 8 is 总积分 in kLineQuery's select list, so reordering
// that list shifts this range.
constexpr int kLastNumberColumn = 8;

} // namespace

OrderLinesModel::OrderLinesModel(QObject *parent) : PagedQueryModel(parent)
{
    for (int column = kFirstNumberColumn; column <= kLastNumberColumn; ++column)
        setFormatter(column, [](const QVariant &value) -> QVariant {
            // A null cell stays null, so a missing value is not shown as 0.
            return value.isNull() ? QVariant()
                                  : QVariant(Money::fromVariant(value).toGeneralText());
        });
}

std::optional<CatalogueProduct> OrderBook::productByCode(const QString &code) const
{
    Query q(m_db,
            QStringLiteral("select * from Pro2_View_All where Pro2Card = :code order by Pro2ID"));
    q.bind(QStringLiteral(":code"), code).exec();
    // With order by Pro2ID and a single next(), the lowest Pro2ID wins when a code repeats; no row
    // gives nullopt.
    if (!q.next())
        return std::nullopt;
    // The list price is kept as the column's text, not parsed into Money.
    return CatalogueProduct { q.text(QStringLiteral("ProSortName")),
                              q.text(QStringLiteral("BrandName")),
                              q.text(QStringLiteral("Pro2Name")),
                              q.text(QStringLiteral("Pro2ShouJia")) };
}

QString OrderBook::negativeMessage()
{
    return QStringLiteral("价格、打折价和积分不能为负数！");
}

QString OrderBook::quantityMessage()
{
    // The upper bound comes from MaxQuantity, so the message follows the column's range.
    return QStringLiteral("数量只能为1到%1之间的整数！").arg(MaxQuantity);
}

qint64 OrderBook::addLine(const NewOrderLine &line) const
{
    // The same guards on both engines, whatever the window checked.
    const LineAmounts amounts { line.listPrice, line.salePrice, line.points, line.quantity };
    // Negative and Quantity each raise Refusal with the same static message the window can show.
    switch (amounts.fault()) {
    case LineAmounts::Fault::Negative:
        throw Refusal(negativeMessage());
    case LineAmounts::Fault::Quantity:
        throw Refusal(quantityMessage());
    case LineAmounts::Fault::None:
        break;
    }
    // Widths 100 and 150 and a field title go to storableText for its refusal; both texts are
    // checked before any lookup runs.
    const QString name = storableText(line.productName, 100, QStringLiteral("产品"));
    const QString memo = storableText(line.memo, 150, QStringLiteral("备注"));
    const Money lineTotal = amounts.total();
    // Line points are unit points times quantity, for example 12.5 × 3 = 37.5, stored beside the
    // line total.
    const Money linePoints = line.points.times(line.quantity);
    // The member and the four names' keys in one statement.
    const QList<int> ids =
            Lookups(m_db).ids({ { LookupKey::MemberByCard, line.memberCard },
                                { LookupKey::StoreByName, line.storeName },
                                { LookupKey::BrandByName, line.brandName },
                                { LookupKey::CategoryByName, line.categoryName },
                                { LookupKey::AssistantByName, line.assistantName } });
    // ids follows the order of the keys asked for: 0 member, 1 store, 2 brand, 3 category, 4
    // assistant. A key that finds nothing comes back as 0.
    const int userId = ids[0];
    if (userId == 0)
        throw Refusal(texts::MemberNotFound);
    // The order's totals must stay amounts the payment can take: the line that
    // would break them is refused here, not the payment afterwards.
    const OrderTotals order = totals(userId);
    // The money sum and the points sum are checked separately; if either fails, the line is
    // refused before anything is written.
    if (!fitsWith(order.amount, lineTotal) || !fitsWith(order.points, linePoints))
        throw Refusal(texts::MoneyOutOfRange);
    // Store, brand, category and assistant keys of 0 are written as they are; only an unknown
    // member is refused.
    const int storeId = ids[1], brandId = ids[2], categoryId = ids[3], assistantId = ids[4];

    Query q(m_db,
            QStringLiteral(
                    "INSERT INTO S_Order (UserID, StoreID, BrandID, ProSortID, DaogouID, AdminID, "
                    "ProName, ProPrice, ProSalePrice, ProShuliang, ProJifen, ProSalePrice2, "
                    "ProJifen2, "
                    "OrderOther) VALUES (:user, :store, :brand, :sort, :daogou, :admin, :name, "
                    ":price, "
                    ":sale, :qty, :points, :total, :totalPoints, :memo) RETURNING OrderID"));
    q.bind(QStringLiteral(":user"), userId)
            .bind(QStringLiteral(":store"), storeId)
            .bind(QStringLiteral(":brand"), brandId)
            .bind(QStringLiteral(":sort"), categoryId)
            .bind(QStringLiteral(":daogou"), assistantId)
            .bind(QStringLiteral(":admin"), line.adminId)
            .bind(QStringLiteral(":name"), name)
            .bindMoney(QStringLiteral(":price"), line.listPrice)
            .bindMoney(QStringLiteral(":sale"), line.salePrice)
            .bindMoney(QStringLiteral(":qty"), Money::fromWhole(line.quantity))
            .bindMoney(QStringLiteral(":points"), line.points)
            .bindMoney(QStringLiteral(":total"), lineTotal)
            .bindMoney(QStringLiteral(":totalPoints"), linePoints)
            .bind(QStringLiteral(":memo"), memo)
            .exec();
    // RETURNING yields one row holding the new key; next() moves onto it before OrderID is read.
    q.next();
    return q.integer(QStringLiteral("OrderID"));
}

void OrderBook::deleteLine(qint64 orderId) const
{
    Query(m_db, QStringLiteral("delete from S_Order where OrderID = :id"))
            .bind(QStringLiteral(":id"), orderId)
            .exec();
}

void OrderBook::deleteMemberLines(qint64 memberId) const
{
    Query(m_db, QStringLiteral("delete from S_Order where UserID = :id"))
            .bind(QStringLiteral(":id"), memberId)
            .exec();
}

void OrderBook::showLines(OrderLinesModel &model, qint64 memberId) const
{
    // An open order is a handful of lines: all of them at once, so the totals
    // and the last row are at hand.
    model.setQuery(m_db, kLineQuery + QStringLiteral(":member order by OrderID"),
                   { { QStringLiteral(":member"), memberId } }, 10000);
    // fetchAll reads past the row limit passed above, so the row count and the last row are
    // complete.
    model.fetchAll();
}

OrderTotals OrderBook::totals(qint64 memberId) const
{
    Query q(m_db,
            QStringLiteral("select ProSalePrice2, ProJifen2 from S_Order where UserID = :id"));
    q.bind(QStringLiteral(":id"), memberId).exec();
    // The sums start from zero, so a member with no lines gets zero for both.
    OrderTotals t;
    while (q.next()) {
        t.amount += q.money(QStringLiteral("ProSalePrice2"));
        t.points += q.money(QStringLiteral("ProJifen2"));
    }
    return t;
}

} // namespace vxr
