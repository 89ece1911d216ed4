#include "SaleRecords.h"

#include "ArticleCounters.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/MemberBalances.h"
#include "data/NumberText.h"
#include "data/Query.h"

namespace vxr {

namespace {

qint64 insertHeader(const Database &db, const NewSale &sale)
{
    Query q(db,
            QStringLiteral("INSERT INTO S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                           "SaleDate, NumAll, FBillNo) VALUES (:user, :admin, :store, :price, "
                           ":points, :date, :pieces, :bill) RETURNING SaleID"));
    q.bind(QStringLiteral(":user"), sale.memberId)
            .bind(QStringLiteral(":admin"), sale.adminId)
            .bind(QStringLiteral(":store"), sale.storeId)
            .bindMoney(QStringLiteral(":price"), sale.amount)
            .bindMoney(QStringLiteral(":points"), sale.points)
            .bindDateTime(QStringLiteral(":date"), sale.soldAt)
            .bind(QStringLiteral(":pieces"), sale.pieces)
            // A member sale has no bill number: the column stays empty.
            .bind(QStringLiteral(":bill"),
                  sale.billNo.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                        : QVariant(sale.billNo))
            .exec();
    if (!q.next())
        throw DbError(QStringLiteral("没有得到新的销售单号。"));
    return q.integer(QStringLiteral("SaleID"));
}

void insertLine(const Database &db, qint64 saleId, qint64 memberId, const SaleLine &line)
{
    Query q(db,
            QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, "
                           "DaogouID, ProName, OrderOther, ProJifen, ProPrice, ProSalePrice, "
                           "ProShuliang, FTiaoID) VALUES (:sale, :user, :brand, :sort, :daogou, "
                           ":name, :memo, :points, :price, :salePrice, :qty, :tiao)"));
    q.bind(QStringLiteral(":sale"), saleId)
            .bind(QStringLiteral(":user"), memberId)
            .bind(QStringLiteral(":brand"), line.brandId)
            .bind(QStringLiteral(":sort"), line.categoryId)
            .bind(QStringLiteral(":daogou"), line.assistantId)
            .bind(QStringLiteral(":name"), line.name)
            .bind(QStringLiteral(":memo"), line.memo)
            .bind(QStringLiteral(":points"), line.points)
            .bindMoney(QStringLiteral(":price"), line.listPrice)
            .bindMoney(QStringLiteral(":salePrice"), line.salePrice)
            .bind(QStringLiteral(":qty"), line.quantity)
            .bind(QStringLiteral(":tiao"), line.barcodeId)
            .exec();
}

} // namespace

qint64 SaleRecords::write(const NewSale &sale) const
{
    const qint64 saleId = insertHeader(m_db, sale);

    if (!sale.ledgerKind.isEmpty()) {
        // The ledger row records what the card paid: the sale row has no column for it.
        BalanceChange change;
        change.memberId = sale.memberId;
        change.kind = sale.ledgerKind;
        change.storedValue = -sale.cardAmount;
        change.points = sale.points;
        change.spending = sale.amount;
        change.saleId = saleId;
        MemberBalances(m_db).apply(change, { sale.adminId, {}, sale.storeId, sale.soldAt });
    }

    QList<ArticleMove> moves;
    for (const SaleLine &line : sale.lines)
        if (line.barcodeId > 0)
            moves.append({ line.barcodeId, line.quantity, line.salePrice.times(line.quantity) });
    moveArticleCounters(m_db, moves);

    for (const SaleLine &line : sale.lines)
        insertLine(m_db, saleId, sale.memberId, line);
    return saleId;
}

PostedSale SaleRecords::read(qint64 saleId, Lock lock) const
{
    PostedSale sale;
    sale.saleId = saleId;
    {
        Query q(m_db,
                QStringLiteral("select UserID, AdminID, StoreID, PriceAll, JiFenAll, SaleDate, "
                               "NumAll, FBillNo from S_Sale where SaleID = :id")
                        + (lock == Lock::Hold ? m_db.dialect().forUpdate() : QString()));
        q.bind(QStringLiteral(":id"), saleId).exec();
        if (q.next()) {
            sale.found = true;
            sale.memberId = q.integer(QStringLiteral("UserID"));
            sale.adminId = int(q.integer(QStringLiteral("AdminID")));
            sale.storeId = q.integer(QStringLiteral("StoreID"));
            sale.amount = q.money(QStringLiteral("PriceAll"));
            sale.points = q.money(QStringLiteral("JiFenAll"));
            sale.soldAt = q.dateTime(QStringLiteral("SaleDate"));
            sale.pieces = q.integer(QStringLiteral("NumAll"));
            sale.billNo = q.text(QStringLiteral("FBillNo"));
        }
    }
    {
        // Without a sale row the member is looked up as 0, and is not found.
        Query q(m_db,
                QStringLiteral("select User_Card, User_Name, User_Num from User_Info where "
                               "User_ID = :id"));
        q.bind(QStringLiteral(":id"), sale.memberId).exec();
        if (q.next())
            sale.member = PostedSale::Member { q.text(QStringLiteral("User_Card")),
                                               q.text(QStringLiteral("User_Name")),
                                               q.money(QStringLiteral("User_Num")) };
    }
    {
        Query q(m_db,
                QStringLiteral("select UserID, ChuZhiChange, UserCard, JifenAfter from "
                               "User_Ledger where SaleID = :sale and Kind in (:member, :retail) "
                               "order by LedgerID"));
        q.bind(QStringLiteral(":sale"), saleId)
                .bind(QStringLiteral(":member"), ledger::Sale)
                .bind(QStringLiteral(":retail"), ledger::RetailSale)
                .exec();
        bool first = true;
        while (q.next()) {
            if (first) {
                sale.cardPaid = -q.money(QStringLiteral("ChuZhiChange"));
                sale.cardPaidWith = q.text(QStringLiteral("UserCard"));
                first = false;
            }
            if (!sale.pointsAfter && q.integer(QStringLiteral("UserID")) == sale.memberId)
                sale.pointsAfter = q.money(QStringLiteral("JifenAfter"));
        }
    }
    Query lines(m_db,
                QStringLiteral("select SaleDetailID, BrandID, ProSortID, DaogouID, ProName, "
                               "OrderOther, ProPrice, ProSalePrice, ProJifen, ProShuliang, FTiaoID "
                               "from S_SaleDetail where SaleID = :sale order by SaleDetailID"));
    lines.bind(QStringLiteral(":sale"), saleId).exec();
    while (lines.next()) {
        SaleLine line;
        line.saleDetailId = lines.integer(QStringLiteral("SaleDetailID"));
        line.brandId = lines.integer(QStringLiteral("BrandID"));
        line.categoryId = lines.integer(QStringLiteral("ProSortID"));
        line.assistantId = lines.integer(QStringLiteral("DaogouID"));
        line.name = lines.text(QStringLiteral("ProName"));
        line.memo = lines.text(QStringLiteral("OrderOther"));
        line.listPrice = lines.money(QStringLiteral("ProPrice"));
        line.salePrice = lines.money(QStringLiteral("ProSalePrice"));
        line.points = lines.integer(QStringLiteral("ProJifen"));
        line.quantity = lines.money(QStringLiteral("ProShuliang")).roundedHalfEven();
        line.barcodeId = lines.integer(QStringLiteral("FTiaoID"));
        line.itemCode = lines.text(QStringLiteral("ProSortID")) + add0(8, line.saleDetailId);
        sale.lines.append(line);
    }
    return sale;
}

SalesTaken SaleRecords::taken(int adminId, const QDateTime &from, const QDateTime &to) const
{
    SalesTaken t;
    Query sales(m_db,
                QStringLiteral("select COUNT(SaleID) as n, SUM(PriceAll) as v from S_Sale where "
                               "AdminID = :admin and SaleDate >= :from and SaleDate < :to"));
    sales.bind(QStringLiteral(":admin"), adminId)
            .bindDateTime(QStringLiteral(":from"), from)
            .bindDateTime(QStringLiteral(":to"), to)
            .exec();
    if (sales.next()) {
        t.sales = sales.integer(QStringLiteral("n"));
        t.amount = sales.money(QStringLiteral("v"));
    }
    // The card part of each sale is in its ledger row; a walk-in paid in cash.
    Query card(m_db,
               QStringLiteral("select SUM(l.ChuZhiChange) as v from User_Ledger l join S_Sale s "
                              "on s.SaleID = l.SaleID where l.Kind in (:sale, :retail) and "
                              "s.AdminID = :admin and s.SaleDate >= :from and s.SaleDate < :to"));
    card.bind(QStringLiteral(":sale"), ledger::Sale)
            .bind(QStringLiteral(":retail"), ledger::RetailSale)
            .bind(QStringLiteral(":admin"), adminId)
            .bindDateTime(QStringLiteral(":from"), from)
            .bindDateTime(QStringLiteral(":to"), to)
            .exec();
    if (card.next())
        t.card = -card.money(QStringLiteral("v"));
    return t;
}

} // namespace vxr
