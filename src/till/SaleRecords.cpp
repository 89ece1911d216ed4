/*
 * Writes a posted sale and reads it back. write first inserts the S_Sale row to get its SaleID.
 * Everything that needs only that key then goes into one StatementBatch with a single exec: the
 * member's balance change and ledger row, article counters, barcode stock, detail lines, tender
 * rows and the posting mark. The pending balance change is only confirmed with done after the
 * batch has run. read collects the sale row, the member row, the sale's ledger rows, the lines
 * and, when the sale row exists, the tenders, each with its own query. taken totals one operator's
 * sales over a time range.
 */
#include "SaleRecords.h"

#include "ArticleCounters.h"
#include "BarcodeStock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/MemberBalances.h"
#include "data/NumberText.h"
#include "data/PostingMark.h"
#include "data/Query.h"
#include "data/StatementBatch.h"

namespace vxr {

namespace {

// The new SaleID comes back through RETURNING; a statement that yields no row throws DbError, and
// nothing further is written.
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

// All the sale's lines in one statement: on a server each statement is a round
// trip, and a sale has a handful of lines.
void insertLines(StatementBatch &batch, qint64 saleId, qint64 memberId,
                 const QList<SaleLine> &lines)
{
    // No lines means no statement, since an INSERT needs at least one VALUES row.
    if (lines.isEmpty())
        return;
    QStringList rows;
    // Each row's placeholders end in the row's index, so two lines give :brand0 … :tiao0 and
    // :brand1 … :tiao1. Only :sale and :user are shared by every row.
    for (qsizetype n = 0; n < lines.size(); ++n)
        rows << QStringLiteral("(:sale, :user, :brand%1, :sort%1, :daogou%1, :name%1, :memo%1, "
                               ":points%1, :price%1, :salePrice%1, :qty%1, :tiao%1)")
                        .arg(n);
    StatementBatch::Statement &q = batch.add(
            QStringLiteral("INSERT INTO S_SaleDetail (SaleID, UserID, BrandID, ProSortID, "
                           "DaogouID, ProName, OrderOther, ProJifen, ProPrice, ProSalePrice, "
                           "ProShuliang, FTiaoID) VALUES ")
            + rows.join(QStringLiteral(", ")));
    q.bind(QStringLiteral(":sale"), saleId).bind(QStringLiteral(":user"), memberId);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const SaleLine &line = lines[n];
        // For row 2, name("brand") gives ":brand2", which matches the text built for that row
        // above.
        const auto name = [n](const char *field) {
            return QStringLiteral(":%1%2").arg(QLatin1String(field)).arg(n);
        };
        q.bind(name("brand"), line.brandId)
                .bind(name("sort"), line.categoryId)
                .bind(name("daogou"), line.assistantId)
                .bind(name("name"), line.name)
                .bind(name("memo"), line.memo)
                .bind(name("points"), line.points)
                .bindMoney(name("price"), line.listPrice)
                .bindMoney(name("salePrice"), line.salePrice)
                .bind(name("qty"), line.quantity)
                .bind(name("tiao"), line.barcodeId);
    }
}

} // namespace

qint64 SaleRecords::write(const NewSale &sale, const std::optional<Balances> &held,
                          const PostingMark *mark) const
{
    const Tenders tenders(m_db);
    // The split between tenders is worked out before the header insert, so anything it throws
    // comes before any row is written.
    const QList<TenderAmount> paid = tenders.ofPayment(sale.amount, sale.cardAmount, sale.other);
    const qint64 saleId = insertHeader(m_db, sale);

    // Everything after the sale row needs nothing back from the database but
    // the sale's key: it goes in one batch, in the order the rows are locked.
    StatementBatch batch(m_db);
    std::optional<MemberBalances::Pending> change;
    // An empty ledgerKind means no member is touched: no balances are held, no ledger row is
    // written and no change is kept.
    if (!sale.ledgerKind.isEmpty()) {
        // The ledger row records what the card paid: the sale row has no column for it.
        BalanceChange c;
        c.memberId = sale.memberId;
        c.kind = sale.ledgerKind;
        // The card's payment lowers the stored value: a card paying 20 gives a change of −20. The
        // sale's points and amount are added to the member's points and spending.
        c.storedValue = -sale.cardAmount;
        c.points = sale.points;
        c.spending = sale.amount;
        c.saleId = saleId;
        const MemberBalances balances(m_db);
        change = balances.add(c, { sale.adminId, {}, sale.storeId, sale.soldAt },
                              held ? *held : balances.hold(sale.memberId), batch);
    }

    QList<ArticleMove> moves;
    QList<StockMove> pieces;
    for (const SaleLine &line : sale.lines)
        if (line.barcodeId > 0) {
            moves.append({ line.barcodeId, line.quantity, line.salePrice.times(line.quantity) });
            pieces.append({ line.barcodeId, -line.quantity });
        }
    moveArticleCounters(m_db, moves, batch);
    moveBarcodeStock(pieces, { stockmove::Sale, saleId, sale.adminId, {}, sale.soldAt, {} }, batch);

    insertLines(batch, saleId, sale.memberId, sale.lines);
    tenders.write({ payment::Sale, saleId, 0, 0, sale.adminId, sale.storeId, sale.soldAt }, paid,
                  batch);
    // The mark goes into the same batch as the sale, so the two are written together.
    if (mark)
        mark->write(batch, saleId);
    batch.exec();
    // done runs only once batch.exec has returned.
    if (change)
        change->done();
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
        // With no row, found stays false and memberId stays 0; the queries below still run.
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
                QStringLiteral(
                        "select UserID, ChuZhiChange, ChuZhiAfter, UserCard, JifenAfter from "
                        "User_Ledger where SaleID = :sale and Kind in (:member, :retail) "
                        "order by LedgerID"));
        q.bind(QStringLiteral(":sale"), saleId)
                .bind(QStringLiteral(":member"), ledger::Sale)
                .bind(QStringLiteral(":retail"), ledger::RetailSale)
                .exec();
        // Ledger rows come in LedgerID order. The first gives the card payment, the card and the
        // stored value after the sale. A change of −20 reads as 20 paid by card.
        bool first = true;
        while (q.next()) {
            if (first) {
                sale.cardPaid = -q.money(QStringLiteral("ChuZhiChange"));
                sale.cardPaidWith = q.text(QStringLiteral("UserCard"));
                sale.storedValueAfter = q.money(QStringLiteral("ChuZhiAfter"));
                first = false;
            }
            // Points after come from the first row that belongs to the sale's member; rows for any
            // other user are not used for points.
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
        // Quantity is read as Money and rounded half to even: 2.5 gives 2, 3.5 gives 4.
        line.quantity = lines.money(QStringLiteral("ProShuliang")).roundedHalfEven();
        line.barcodeId = lines.integer(QStringLiteral("FTiaoID"));
        // The code is the category as stored, followed by the detail ID passed through add0 with
        // 8.
        line.itemCode = lines.text(QStringLiteral("ProSortID")) + add0(8, line.saleDetailId);
        sale.lines.append(line);
    }
    // Tenders are read only for a sale whose row was found; otherwise the list stays empty.
    if (sale.found)
        sale.tenders = Tenders(m_db).ofSale(saleId);
    return sale;
}

Money PostedSale::cashPaid() const
{
    // Starts at zero, so a sale with no cash tender returns zero.
    Money cash;
    for (const TenderAmount &t : tenders)
        if (t.tender.kind == TenderKind::Cash)
            cash += t.amount;
    return cash;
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
    return t;
}

} // namespace vxr
