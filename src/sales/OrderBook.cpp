#include "OrderBook.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Lookups.h"
#include "data/NumberText.h"
#include "data/Query.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vxr {

namespace {

const QString kLineQuery = QStringLiteral(
    "select OrderID as 序号,ProSortName as 类别,ProName as 产品,ProPrice as 价格, ProSalePrice as "
    "打折价,ProJifen as 积分,ProShuliang as 数量,ProSalePrice2 as 总价格,ProJifen2 as 总积分,"
    "brandName as 品牌,DaogouName as 导购,StoreName as 店名 from S_Order_All where UserID=");

// Columns 价格 to 总积分 hold amounts and points.
constexpr int kFirstNumberColumn = 3;
constexpr int kLastNumberColumn = 8;

// A line amount that does not fit the money type is refused before it is written.
Money timesQuantity(Money value, qint64 quantity)
{
    qint64 units = 0;
    if (__builtin_mul_overflow(value.units(), quantity, &units))
        throw DbError(QStringLiteral("金额超出范围，请检查数量和价格。"));
    return Money::fromUnits(units);
}

} // namespace

QVariant OrderLinesModel::data(const QModelIndex &item, int role) const
{
    QVariant value = QSqlQueryModel::data(item, role);
    if (role == Qt::DisplayRole && item.column() >= kFirstNumberColumn
        && item.column() <= kLastNumberColumn && !value.isNull())
        return Money::fromVariant(value).toGeneralText();
    return value;
}

std::optional<MemberCard> OrderBook::memberByCard(const QString &card) const
{
    Query q(
        m_db, QStringLiteral("select * from User_Info where User_Card = :card order by User_ID"));
    q.bind(QStringLiteral(":card"), card).exec();
    if (!q.next())
        return std::nullopt;
    MemberCard m;
    m.id = q.integer(QStringLiteral("User_ID"));
    m.card = q.text(QStringLiteral("User_Card"));
    m.name = q.text(QStringLiteral("User_Name"));
    m.sex = q.text(QStringLiteral("User_Sex"));
    m.birthday = q.text(QStringLiteral("User_Brithday"));
    m.storedValueText = q.text(QStringLiteral("User_ChuZhi"));
    m.points = q.text(QStringLiteral("User_Num"));
    m.moneyAll = q.text(QStringLiteral("User_MoneyAll"));
    m.work = q.text(QStringLiteral("User_Work"));
    m.likeColor = q.text(QStringLiteral("User_LikeColor"));
    m.yaowei = q.text(QStringLiteral("User_Yaowei"));
    m.size = q.text(QStringLiteral("User_Size"));
    m.tel = q.text(QStringLiteral("User_Tel"));
    m.mobile = q.text(QStringLiteral("User_Mobi"));
    m.address = q.text(QStringLiteral("User_Address"));
    m.other = q.text(QStringLiteral("User_Other"));
    m.storedValue = q.money(QStringLiteral("User_ChuZhi"));
    return m;
}

std::optional<CatalogueProduct> OrderBook::productByCode(const QString &code) const
{
    Query q(
        m_db, QStringLiteral("select * from Pro2_View_All where Pro2Card = :code order by Pro2ID"));
    q.bind(QStringLiteral(":code"), code).exec();
    if (!q.next())
        return std::nullopt;
    return CatalogueProduct { q.text(QStringLiteral("ProSortName")),
        q.text(QStringLiteral("BrandName")), q.text(QStringLiteral("Pro2Name")),
        q.text(QStringLiteral("Pro2ShouJia")) };
}

QStringList OrderBook::assistants() const
{
    Query q(m_db,
        QStringLiteral(
            "select DaogouName from SL_Daogou where DaogouShow = '1' order by DaogouID"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(QStringLiteral("DaogouName"));
    return names;
}

QList<StoreChoice> OrderBook::stores(const QString &workstationStoreId) const
{
    QString sql = QStringLiteral("select StoreID, StoreName from SL_Store where StoreShow = '1'");
    const bool onlyOne = workstationStoreId != QLatin1String("0");
    if (onlyOne)
        sql += QStringLiteral(" and StoreID = :store");
    sql += QStringLiteral(" order by StoreID");
    Query q(m_db, sql);
    if (onlyOne) {
        // A store ID that is not a number names no store.
        bool ok = false;
        const qint64 id = workstationStoreId.trimmed().toLongLong(&ok);
        q.bind(QStringLiteral(":store"), ok ? id : qint64(-1));
    }
    q.exec();
    QList<StoreChoice> list;
    while (q.next())
        list.append({ q.integer(QStringLiteral("StoreID")), q.text(QStringLiteral("StoreName")) });
    return list;
}

DiscountChoices OrderBook::discounts() const
{
    Query q(m_db,
        QStringLiteral("select ZhekouValue, ZhekouSelected from SL_Zhekou order by ZhekouID"));
    q.exec();
    DiscountChoices choices;
    while (q.next()) {
        choices.values << q.text(QStringLiteral("ZhekouValue"));
        if (q.text(QStringLiteral("ZhekouSelected")) == QLatin1String("1"))
            choices.defaultIndex = int(choices.values.size()) - 1;
    }
    if (choices.defaultIndex < 0 && !choices.values.isEmpty())
        choices.defaultIndex = 0;
    return choices;
}

qint64 OrderBook::addLine(const NewOrderLine &line) const
{
    const Money lineTotal = timesQuantity(line.salePrice, line.quantity);
    const Money linePoints = timesQuantity(line.points, line.quantity);
    const Lookups lookups(m_db);
    const int userId = lookups.id(LookupKey::MemberByCard, line.memberCard);
    const int storeId = lookups.id(LookupKey::StoreByName, line.storeName);
    const int brandId = lookups.id(LookupKey::BrandByName, line.brandName);
    const int categoryId = lookups.id(LookupKey::CategoryByName, line.categoryName);
    const int assistantId = lookups.id(LookupKey::AssistantByName, line.assistantName);

    Query q(m_db,
        QStringLiteral(
            "INSERT INTO S_Order (UserID, StoreID, BrandID, ProSortID, DaogouID, AdminID, "
            "ProName, ProPrice, ProSalePrice, ProShuliang, ProJifen, ProSalePrice2, ProJifen2, "
            "OrderOther) VALUES (:user, :store, :brand, :sort, :daogou, :admin, :name, :price, "
            ":sale, :qty, :points, :total, :totalPoints, :memo) RETURNING OrderID"));
    q.bind(QStringLiteral(":user"), userId)
        .bind(QStringLiteral(":store"), storeId)
        .bind(QStringLiteral(":brand"), brandId)
        .bind(QStringLiteral(":sort"), categoryId)
        .bind(QStringLiteral(":daogou"), assistantId)
        .bind(QStringLiteral(":admin"), line.adminId)
        .bind(QStringLiteral(":name"), line.productName)
        .bindMoney(QStringLiteral(":price"), line.listPrice)
        .bindMoney(QStringLiteral(":sale"), line.salePrice)
        .bindMoney(QStringLiteral(":qty"), Money::fromWhole(line.quantity))
        .bindMoney(QStringLiteral(":points"), line.points)
        .bindMoney(QStringLiteral(":total"), lineTotal)
        .bindMoney(QStringLiteral(":totalPoints"), linePoints)
        .bind(QStringLiteral(":memo"), line.memo)
        .exec();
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
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("数据库没有连接。"));
    // The member ID is the program's own number, so it joins the fixed text.
    QSqlQuery q(m_db.connection());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(kLineQuery + QString::number(memberId) + QStringLiteral(" order by OrderID")))
        throw DbError(q.lastError().text());
    model.setQuery(std::move(q));
    while (model.canFetchMore())
        model.fetchMore();
    if (model.lastError().isValid())
        throw DbError(model.lastError().text());
}

OrderTotals OrderBook::totals(qint64 memberId) const
{
    Query q(
        m_db, QStringLiteral("select ProSalePrice2, ProJifen2 from S_Order where UserID = :id"));
    q.bind(QStringLiteral(":id"), memberId).exec();
    OrderTotals t;
    while (q.next()) {
        t.amount += q.money(QStringLiteral("ProSalePrice2"));
        t.points += q.money(QStringLiteral("ProJifen2"));
    }
    return t;
}

} // namespace vxr
