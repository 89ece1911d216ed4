/*
 * Keeps the retail till's bills in the database: it hands out bill and retail numbers, finds a
 * barcode's article in the stock tables, and writes, deletes, lists and sums a bill's lines, which
 * are S_Order rows carrying the bill number. newBillNo reserves its number in VxrRetailBill so
 * that addLine can later store lines under it. addLine resolves the names and the barcode through
 * Lookups before it opens its transaction, then checks the bill's totals inside it with totals(),
 * which reads lines() and sums them with totalsOf. Failures reach the caller as Refusal, as
 * LineRefusal naming the field to go back to, or as DbError.
 */
#include "RetailBills.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/Lookups.h"
#include "data/PagedQueryModel.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "data/Transaction.h"

namespace vxr {

namespace {

// Tries before giving up on a free bill number; each try skips one in use.
constexpr int kBillNumberTries = 1000;

// There are two wordings for an unknown barcode: this longer one is for articleByBarcode when a
// scan finds nothing, and the shorter one below is for addLine when Lookups knows no such barcode.
const QString kUnknownBarcodeScan =
        QStringLiteral("录入的产品条码不正确, 请验证录入的产品条码是否正确!");
const QString kUnknownBarcodeAdd = QStringLiteral("录入的产品条码不正确!");
const QString kNoArticle = QStringLiteral("根据录入的产品条码,没有找到对应的货号!");
const QString kInsertFailed = QStringLiteral("向销售临时表插入记录时出错,事务已回滚,SQL语句如下：");
const QString kDeleteFailed = QStringLiteral("删除当前记录时出错,事务已回滚!");
const QString kNegativePrice = QStringLiteral("价格不能为负数!");

// The OrderID that RETURNING hands back is read with next() in addLine. UserID is always 0 here.
// The statement text is also appended to the failure message, so an edit here changes what the
// operator is shown.
const QString kInsertLine = QStringLiteral(
        "INSERT INTO S_Order (UserID, StoreID, BrandID, ProSortID, DaoGouID, AdminID, ProName, "
        "ProPrice, ProSalePrice, ProJiFen, FTiaoID, ProShuLiang, ProSalePrice2, ProJifen2, "
        "OrderOther, FBillNo, FBillDate) VALUES (0, :store, :brand, :sort, :daogou, :admin, :name, "
        ":price, :sale, :points, :tiao, :qty, :amount, :linePoints, :memo, :bill, :date) "
        "RETURNING OrderID");

// The year, month and day of a date as plain numbers, without leading zeros.
QString dateDigits(const QDate &date)
{
    // For example, 2024-03-05 gives "202435" and 2024-12-25 gives "20241225".
    return QString::number(date.year()) + QString::number(date.month())
            + QString::number(date.day());
}

// Reads the column aliased n from the first row, so every caller must name its aggregate n; 0
// comes back only when the query yields no row at all.
qint64 largest(const Database &db, const QString &sql)
{
    Query q(db, sql);
    q.exec();
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

// A number is in use when a line or a sale already carries it.
bool billNoUsed(const Database &db, const QString &number)
{
    // Both counts come from one statement. Sales carry the bill number behind the same prefix that
    // RetailPosting puts before it, so the prefixed form is bound for S_Sale and the bare number
    // for S_Order.
    Query q(db,
            QStringLiteral("select (select count(*) from S_Order where FBillNo = :line) + "
                           "(select count(*) from S_Sale where FBillNo = :sale) as n"));
    q.bind(QStringLiteral(":line"), number)
            .bind(QStringLiteral(":sale"), QString(QStringLiteral("零售") + number))
            .exec();
    return q.next() && q.integer(QStringLiteral("n")) > 0;
}

// The text as it may be stored; an over-long text sends the operator to its field.
QString storable(const QString &text, int maxCharacters, const QString &name, LineField field)
{
    // Any Refusal from storableText is raised again as a LineRefusal with the same message and the
    // given field, so the window can put the cursor where the text was typed.
    try {
        return storableText(text, maxCharacters, name);
    } catch (const Refusal &refusal) {
        throw LineRefusal(refusal.message(), field);
    }
}

} // namespace

QString RetailBills::newBillNo(const QDate &date) const
{
    // The serial follows the newest line (not a count of every line ever written,
    // which a large shop pays for at each bill) and the last number handed out.
    qint64 serial =
            qMax(largest(m_db, QStringLiteral("select max(OrderID) as n from S_Order")),
                 largest(m_db, QStringLiteral("select max(Serial) as n from VxrRetailBill")))
            + 1;
    const QString digits = dateDigits(date);
    // Each try takes the next serial. With digits "2024311" and serial 57 it tries 202431157, then
    // 202431158, and so on, for at most kBillNumberTries numbers.
    for (int attempt = 0; attempt < kBillNumberTries; ++attempt, ++serial) {
        const QString number = digits + QString::number(serial);
        // A number already on a line or a sale is skipped without a reservation. A reservation
        // another till already holds makes the insert do nothing, so rowsAffected is 0 and the
        // loop also moves on.
        if (billNoUsed(m_db, number))
            continue;
        // The key decides between two tills asking at the same moment.
        Query reserve(m_db,
                      QStringLiteral("INSERT INTO VxrRetailBill (BillNo, Serial) VALUES (:no, "
                                     ":serial) ON CONFLICT DO NOTHING"));
        reserve.bind(QStringLiteral(":no"), number).bind(QStringLiteral(":serial"), serial).exec();
        if (reserve.rowsAffected() == 1)
            return number;
    }
    // This is raised as a DbError, not a Refusal, once every try has met a number in use.
    throw DbError(QStringLiteral("没有得到新的单据号，请稍后再试。"));
}

QString RetailBills::newRetailNo(const QDate &date) const
{
    // The operator comes from the database's dialect, so the same pattern test works on each back
    // end. The count covers every card that has XX anywhere in it.
    Query q(m_db,
            QStringLiteral("select count(*) as n from User_Info where User_Card ")
                    + m_db.dialect().containsOperator() + QStringLiteral(" :pattern"));
    q.bind(QStringLiteral(":pattern"), QStringLiteral("%XX%")).exec();
    const qint64 cards = q.next() ? q.integer(QStringLiteral("n")) : 0;
    // For example, on 2024-03-01 with four such cards, the result is "XX2024315".
    return QStringLiteral("XX") + dateDigits(date) + QString::number(cards + 1);
}

qint64 RetailBills::walkInMemberId(const QString &retailNo) const
{
    // The trimmed retail number must equal User_Name exactly. When several members share that
    // name, the order by makes the lowest User_ID win.
    Query q(m_db,
            QStringLiteral(
                    "select User_ID from User_Info where User_Name = :name order by User_ID"));
    q.bind(QStringLiteral(":name"), retailNo.trimmed()).exec();
    return q.next() ? q.integer(QStringLiteral("User_ID")) : 0;
}

RetailArticle RetailBills::articleByBarcode(const QString &barcode) const
{
    // The barcode, its style, its article and the article's category and brand
    // in one statement: at a server each statement is a round trip.
    Query q(m_db,
            QStringLiteral(
                    "select t.Pro_TiaoID, k.Pro_KuanID, h.Pro_HuoID, h.Pro_HuoName, "
                    "h.Pro_ShouJia, h.Pro_Other, (select s.ProSortName from SL_ProSort s where "
                    "s.ProSortID = h.Pro_SordID order by s.ProSortID limit 1) as ProSortName, "
                    "(select b.BrandName from SL_Brand b where b.BrandID = h.Pro_BrankID order "
                    "by b.BrandID limit 1) as BrandName from Pro_Tiao t left join Pro_Kuan k on "
                    "k.Pro_KuanID = t.Pro_KuanID left join Pro_Huo h on h.Pro_HuoID = "
                    "k.Pro_HuoID where t.Pro_TiaoTiaoMa = :code order by t.Pro_TiaoID limit 1"));
    q.bind(QStringLiteral(":code"), barcode.trimmed()).exec();
    // No Pro_Tiao row carries this code.
    if (!q.next())
        throw LineRefusal(kUnknownBarcodeScan, LineField::Barcode);
    RetailArticle article;
    article.barcodeId = q.integer(QStringLiteral("Pro_TiaoID"));
    // The left joins let the barcode's row come back with NULL keys. This tells a missing style
    // apart from a missing article, so each can be refused in its own way.
    if (q.value(QStringLiteral("Pro_KuanID")).isNull())
        throw Refusal(kNoArticle); // the barcode is right: its style is gone
    if (q.value(QStringLiteral("Pro_HuoID")).isNull())
        throw LineRefusal(kNoArticle, LineField::Barcode);
    article.name = q.text(QStringLiteral("Pro_HuoName"));
    article.price = q.money(QStringLiteral("Pro_ShouJia"));
    article.memo = q.text(QStringLiteral("Pro_Other"));
    // A category or brand that is gone leaves its name unset.
    if (!q.value(QStringLiteral("ProSortName")).isNull())
        article.categoryName = q.text(QStringLiteral("ProSortName"));
    if (!q.value(QStringLiteral("BrandName")).isNull())
        article.brandName = q.text(QStringLiteral("BrandName"));
    return article;
}

QString RetailBills::pointsText(const QString &price) const
{
    // Text that is no amount is refused by parseOrRefuse before the settings are read.
    const Money amount = Money::parseOrRefuse(price.trimmed());
    // The rate as it stands now: another till may have changed the settings.
    Query q(m_db, QStringLiteral("select JifenSeting from DataSeting order by SetingID"));
    q.exec();
    // With no settings row the rate is 0.
    const qint64 rate = q.next() ? q.integer(QStringLiteral("JifenSeting")) : 0;
    // Reckoned on the price in whole money: the points keep their decimals.
    const Money points = pointsAt(Money::fromWhole(amount.truncated()), rate);
    // Below 10 points the answer is "0". For example, a result of 9.5 shows "0", while 10 or more
    // is shown in general form.
    return points >= Money::fromWhole(10) ? points.toGeneralText() : QStringLiteral("0");
}

qint64 RetailBills::quantityOf(const QString &typed)
{
    // wholeQuantity yields nothing for text that is not a whole quantity. The text is trimmed
    // first, so " 3 " counts as 3.
    const std::optional<qint64> quantity = wholeQuantity(typed.trimmed());
    if (!quantity)
        throw LineRefusal(quantityMessage(), LineField::Quantity);
    // The upper bound is MaxLineWhole, so the quantity can be stored and multiplied like the other
    // whole amounts.
    if (*quantity > MaxLineWhole)
        throw LineRefusal(texts::MoneyOutOfRange, LineField::Quantity);
    return *quantity;
}

qint64 RetailBills::addLine(const NewRetailLine &line) const
{
    const LineAmounts amounts { line.price, line.salePrice, line.points, line.quantity };
    // The amounts are checked before anything is read or written. A failed check therefore touches
    // no table.
    switch (amounts.fault()) {
    case LineAmounts::Fault::Quantity:
        // One fault covers both ends: below 1 the operator gets the quantity rule, and above it
        // the out-of-range text.
        throw LineRefusal(line.quantity < 1 ? quantityMessage() : texts::MoneyOutOfRange,
                          LineField::Quantity);
    case LineAmounts::Fault::Negative:
        throw LineRefusal(kNegativePrice, LineField::SalePrice);
    case LineAmounts::Fault::None:
        break;
    }
    const Money amount = amounts.total();
    // The points of one piece are truncated. For example, 12.8 becomes 12, and with a quantity of
    // 3 linePoints is 36, the same product totalsOf forms from the stored ProJiFen and quantity.
    const qint64 points = line.points.truncated();
    if (points > MaxLineWhole)
        throw LineRefusal(texts::MoneyOutOfRange, LineField::SalePrice);
    const Money linePoints = Money::fromWhole(points).times(line.quantity);
    // Each text is held to its column's length: 50 for the bill number, 100 for the name and 150
    // for the memo. An over-long bill number or name sends the operator back to the barcode field.
    const QString billNo =
            storable(line.billNo.trimmed(), 50, QStringLiteral("单据号"), LineField::Barcode);
    const QString name =
            storable(line.productName, 100, QStringLiteral("产品名"), LineField::Barcode);
    const QString memo = storable(line.memo, 150, QStringLiteral("备注"), LineField::Memo);
    // The emptiness test comes after trimming, so a bill number of spaces is refused as well.
    if (billNo.isEmpty())
        throw Refusal(QStringLiteral("没有单据号。"));
    // Read and done with before the transaction begins: a read still open would
    // keep SQLite from waiting for another till's write lock.
    // The barcode and the four names' keys in one statement.
    const QList<int> ids =
            Lookups(m_db).ids({ { LookupKey::StoreByName, line.storeName.trimmed() },
                                { LookupKey::BrandByName, line.brandName.trimmed() },
                                { LookupKey::CategoryByName, line.categoryName.trimmed() },
                                { LookupKey::AssistantByName, line.assistantName.trimmed() },
                                { LookupKey::BarcodeByCode, line.barcode.trimmed() } });
    // Lookups returns the keys in the order they were asked for, and the indexes here depend on
    // that order. The barcode is asked for last.
    const int storeId = ids[0], brandId = ids[1], categoryId = ids[2], assistantId = ids[3];
    const qint64 barcodeId = ids[4];
    // A barcode id of 0 is taken to mean that Lookups found no such barcode.
    if (barcodeId == 0)
        throw LineRefusal(kUnknownBarcodeAdd, LineField::Barcode);
    // The fields were filled from one scanned barcode. If the barcode now typed resolves to
    // another one, or no scan was made (id 0), the line is refused, so no line can pair one
    // barcode with another article's fields.
    if (barcodeId != line.scannedBarcodeId)
        throw LineRefusal(scanFirstMessage(), LineField::Barcode);

    try {
        Transaction tx(m_db);
        // The bill's totals must stay amounts the payment can take: the line that
        // would break them is refused here, not the payment afterwards. Read in
        // the transaction, so another till's line to the same bill counts too.
        const BillTotals bill = totals(billNo);
        // fitsWith is checked for the amount and for the points, so the line is refused when
        // either would push the bill's sum out of range.
        if (!fitsWith(bill.amount, amount) || !fitsWith(bill.points, linePoints))
            throw LineRefusal(texts::MoneyOutOfRange, LineField::Quantity);
        qint64 orderId = 0;
        {
            // Finished before the commit: SQLite commits no statement still running.
            Query q(m_db, kInsertLine);
            q.bind(QStringLiteral(":store"), storeId)
                    .bind(QStringLiteral(":brand"), brandId)
                    .bind(QStringLiteral(":sort"), categoryId)
                    .bind(QStringLiteral(":daogou"), assistantId)
                    .bind(QStringLiteral(":admin"), line.adminId)
                    .bind(QStringLiteral(":name"), name)
                    .bindMoney(QStringLiteral(":price"), Money::fromWhole(line.price.truncated()))
                    .bindMoney(QStringLiteral(":sale"),
                               Money::fromWhole(line.salePrice.truncated()))
                    .bindMoney(QStringLiteral(":points"), Money::fromWhole(points))
                    .bind(QStringLiteral(":tiao"), barcodeId)
                    .bindMoney(QStringLiteral(":qty"), Money::fromWhole(line.quantity))
                    .bindMoney(QStringLiteral(":amount"), amount)
                    .bindMoney(QStringLiteral(":linePoints"), linePoints)
                    .bind(QStringLiteral(":memo"), memo)
                    .bind(QStringLiteral(":bill"), billNo)
                    .bindDate(QStringLiteral(":date"), line.billDate)
                    .exec();
            // No returned row means no OrderID, and the insert is treated as a failure.
            if (!q.next())
                throw DbError(QStringLiteral("没有得到新的序号。"));
            orderId = q.integer(QStringLiteral("OrderID"));
        }
        // The transaction is committed only after the insert's statement scope has closed.
        tx.commit();
        return orderId;
    } catch (const DbError &error) {
        // A busy, unreachable or damaged database is told in its own words.
        if (error.fault() != DbFault::Failed)
            throw;
        // Only a plain failure is given the statement. The message, a carriage return and the SQL
        // text make up the new message, and the detail and native code are carried over.
        throw DbError(kInsertFailed + QLatin1Char('\r') + kInsertLine, DbFault::Failed,
                      error.detail(), error.nativeCode());
    }
}

void RetailBills::deleteLine(const QString &billNo, qint64 orderId) const
{
    try {
        Transaction tx(m_db);
        // Only a line of this bill: the number shown in the grid cannot reach another.
        Query(m_db, QStringLiteral("delete from S_Order where OrderID = :id and FBillNo = :bill"))
                .bind(QStringLiteral(":id"), orderId)
                .bind(QStringLiteral(":bill"), billNo.trimmed())
                .exec();
        tx.commit();
    } catch (const DbError &error) {
        if (error.fault() != DbFault::Failed)
            throw;
        throw DbError(kDeleteFailed, DbFault::Failed, error.detail(), error.nativeCode());
    }
}

void RetailBills::showLines(PagedQueryModel &model, const QString &billNo) const
{
    // The left joins keep a line whose store, brand, category, operator or assistant row is gone,
    // with that name left empty. The aliases are the grid's column titles, and the first one is
    // the OrderID.
    model.setQuery(
            m_db,
            QStringLiteral(
                    "select o.OrderID as 序号, st.StoreName as 店名, b.BrandName as 品牌, "
                    "ps.ProSortName as 类名, a.Admin_Name as 操作员, dg.DaogouName as 导购员, "
                    "o.ProName as 产品名, o.ProPrice as 产品价格, o.ProSalePrice as 打折价, "
                    "o.ProJiFen as 积分, o.ProShuLiang as 数量 from S_Order o "
                    "left join SL_Store st on st.StoreID = o.StoreID "
                    "left join SL_Brand b on b.BrandID = o.BrandID "
                    "left join SL_ProSort ps on ps.ProSortID = o.ProSortID "
                    "left join Admin a on a.Admin_ID = o.AdminID "
                    "left join SL_Daogou dg on dg.DaogouID = o.DaoGouID "
                    "where o.FBillNo = :bill order by o.OrderID"),
            { { QStringLiteral(":bill"), billNo.trimmed() } });
}

QList<BillLine> RetailBills::lines(const QString &billNo) const
{
    // The columns are read by name, so the order of the columns in the table does not matter.
    Query q(m_db, QStringLiteral("select * from S_Order where FBillNo = :bill order by OrderID"));
    q.bind(QStringLiteral(":bill"), billNo.trimmed()).exec();
    QList<BillLine> lines;
    while (q.next()) {
        BillLine l;
        l.orderId = q.integer(QStringLiteral("OrderID"));
        l.sold.barcodeId = q.integer(QStringLiteral("FTiaoID"));
        l.sold.brandId = q.integer(QStringLiteral("BrandID"));
        l.sold.categoryId = q.integer(QStringLiteral("ProSortID"));
        l.sold.assistantId = q.integer(QStringLiteral("DaoGouID"));
        l.sold.name = q.value(QStringLiteral("ProName")).toString();
        l.sold.memo = q.value(QStringLiteral("OrderOther")).toString();
        l.sold.listPrice = q.money(QStringLiteral("ProPrice"));
        l.sold.salePrice = q.money(QStringLiteral("ProSalePrice"));
        l.sold.points = q.integer(QStringLiteral("ProJiFen"));
        l.sold.quantity = q.integer(QStringLiteral("ProShuLiang"));
        // The line amount is ProSalePrice2, the total that addLine stored, not a price multiplied
        // again here.
        l.amount = q.money(QStringLiteral("ProSalePrice2"));
        lines.append(l);
    }
    return lines;
}

BillTotals RetailBills::totalsOf(const QList<BillLine> &lines)
{
    // An empty list gives zero for the amount, the pieces and the points.
    BillTotals totals;
    for (const BillLine &l : lines) {
        totals.amount += l.amount;
        totals.pieces += l.sold.quantity;
        totals.points += Money::fromWhole(l.sold.points).times(l.sold.quantity);
    }
    return totals;
}

BillTotals RetailBills::totals(const QString &billNo) const
{
    return totalsOf(lines(billNo));
}

const QStringList &RetailBills::discountFactors()
{
    // There are nineteen factors falling in steps of 0.05. The list is built once, on first call,
    // and then shared.
    static const QStringList factors = {
        QStringLiteral("1"),    QStringLiteral("0.95"), QStringLiteral("0.90"),
        QStringLiteral("0.85"), QStringLiteral("0.80"), QStringLiteral("0.75"),
        QStringLiteral("0.70"), QStringLiteral("0.65"), QStringLiteral("0.60"),
        QStringLiteral("0.55"), QStringLiteral("0.50"), QStringLiteral("0.45"),
        QStringLiteral("0.40"), QStringLiteral("0.35"), QStringLiteral("0.30"),
        QStringLiteral("0.25"), QStringLiteral("0.20"), QStringLiteral("0.15"),
        QStringLiteral("0.10"),
    };
    return factors;
}

QString RetailBills::scanFirstMessage()
{
    // The text is kept here so that the window can show the same refusal addLine raises.
    return QStringLiteral("请先扫描该条码的产品，再加入!");
}

QString RetailBills::quantityMessage()
{
    return QStringLiteral("数量必须是大于0的整数!");
}

} // namespace vxr
