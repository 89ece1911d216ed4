/*
 * Posts goods receipts and their reversals, and reads them back. post checks each line against its
 * barcode, pricing it at the article's retail price looked up by barcodesOf; reverse copies a
 * posted receipt with negated quantities. Both end in writeReceipt, which inserts the header row
 * and then batches the lines, the article counters and the barcode stock moves. Each attempt runs
 * in its own Transaction inside retryOnConflict, so everything read from the database is rebuilt
 * on each try, and nothing is committed until the batch has run.
 */
#include "GoodsReceipts.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/RetryOnConflict.h"
#include "data/StatementBatch.h"
#include "data/Transaction.h"
#include "till/ArticleCounters.h"
#include "till/BarcodeStock.h"

#include <QHash>
#include <QStringList>

namespace vxr {

namespace {

struct Barcode
{
    QString code;
    Money price; // the article's 零售价
};

// The barcodes of the lines with their article's retail price; a barcode whose
// style or article is gone is missing.
QHash<qint64, Barcode> barcodesOf(const Database &db, const QList<qint64> &ids)
{
    QHash<qint64, Barcode> found;
    // No ids means no query, since an empty IN list is not valid SQL.
    if (ids.isEmpty())
        return found;
    QStringList marks;
    // One placeholder per id: ids 5 and 9 give IN (:t0, :t1), bound to 5 and 9. Ids missing from
    // the result stay out of the hash, which post then refuses.
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks << QStringLiteral(":t%1").arg(i);
    Query q(db,
            QStringLiteral("SELECT t.Pro_TiaoID, t.Pro_TiaoTiaoMa, h.Pro_ShouJia FROM Pro_Tiao t "
                           "JOIN Pro_Kuan k ON k.Pro_KuanID = t.Pro_KuanID JOIN Pro_Huo h ON "
                           "h.Pro_HuoID = k.Pro_HuoID WHERE t.Pro_TiaoID IN (%1)")
                    .arg(marks.join(QStringLiteral(", "))));
    for (qsizetype i = 0; i < ids.size(); ++i)
        q.bind(marks[i], ids[i]);
    q.exec();
    while (q.next())
        found.insert(q.integer(QStringLiteral("Pro_TiaoID")),
                     { q.text(QStringLiteral("Pro_TiaoTiaoMa")),
                       q.money(QStringLiteral("Pro_ShouJia")) });
    return found;
}

struct WrittenLine
{
    qint64 barcodeId = 0;
    qint64 quantity = 0;
    Money price;
    std::optional<Money> cost;
};

struct Header
{
    QString supplier, memo;
    qint64 reverses = 0;
};

// The receipt, its lines, the articles' counters and the barcodes' stock with
// their movements; in the caller's transaction.
qint64 writeReceipt(const Database &db, const Header &header, const QList<WrittenLine> &lines,
                    const Cashier &by, const QString &reason)
{
    qint64 pieces = 0;
    Money amount;
    // Totals use the retail price, not the cost. For example, 3 pieces at 25.00 and 2 at 10.00
    // give 5 pieces and 95.00; a reversal's negative quantities give negative totals.
    for (const WrittenLine &line : lines) {
        pieces += line.quantity;
        amount += line.price.times(line.quantity);
    }
    // With no valid time, the date column and its placeholder are both left out, so the column and
    // value lists stay matched.
    const bool stamped = by.at.isValid();
    Query q(db,
            QStringLiteral("INSERT INTO VxrReceipt (Supplier, Memo, AdminID, AdminName, Pieces, "
                           "Amount, ReversesID%1) VALUES (:supplier, :memo, :admin, :adminName, "
                           ":pieces, :amount, :reverses%2) RETURNING ReceiptID")
                    .arg(stamped ? QStringLiteral(", ReceiptDate") : QString(),
                         stamped ? QStringLiteral(", :at") : QString()));
    q.bind(QStringLiteral(":supplier"), header.supplier)
            .bind(QStringLiteral(":memo"), header.memo)
            .bind(QStringLiteral(":admin"), by.adminId)
            .bind(QStringLiteral(":adminName"), by.adminName)
            .bind(QStringLiteral(":pieces"), pieces)
            .bindMoney(QStringLiteral(":amount"), amount)
            .bind(QStringLiteral(":reverses"), header.reverses);
    if (stamped)
        q.bindDateTime(QStringLiteral(":at"), by.at);
    q.exec();
    // The lines need the receipt key, so the header runs on its own first and only the rest is
    // batched.
    if (!q.next())
        throw DbError(QStringLiteral("没有得到新的进货单号。"));
    const qint64 receiptId = q.integer(QStringLiteral("ReceiptID"));

    StatementBatch batch(db);
    QStringList rows;
    // One VALUES tuple per line, numbered by position and all sharing :receipt; two lines give
    // (:receipt, :tiao0, ...), (:receipt, :tiao1, ...).
    for (qsizetype n = 0; n < lines.size(); ++n)
        rows << QStringLiteral("(:receipt, :tiao%1, :q%1, :price%1, :cost%1)").arg(n);
    StatementBatch::Statement &insert = batch.add(
            QStringLiteral("INSERT INTO VxrReceiptLine (ReceiptID, Pro_TiaoID, Quantity, Price, "
                           "Cost) VALUES ")
            + rows.join(QStringLiteral(", ")));
    insert.bind(QStringLiteral(":receipt"), receiptId);
    QList<ArticleMove> articles;
    QList<StockMove> stock;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const WrittenLine &line = lines[n];
        insert.bind(QStringLiteral(":tiao%1").arg(n), line.barcodeId)
                .bind(QStringLiteral(":q%1").arg(n), line.quantity)
                .bindMoney(QStringLiteral(":price%1").arg(n), line.price);
        // A missing cost is bound as a null of type double, so the Cost column stays empty rather
        // than zero.
        if (line.cost)
            insert.bindMoney(QStringLiteral(":cost%1").arg(n), *line.cost);
        else
            insert.bind(QStringLiteral(":cost%1").arg(n), QVariant(QMetaType::fromType<double>()));
        // Article counters get the line's quantity and retail value; barcode stock gets only the
        // quantity.
        articles.append({ line.barcodeId, line.quantity, line.price.times(line.quantity) });
        stock.append({ line.barcodeId, line.quantity });
    }
    receiveArticleCounters(db, articles, batch);
    // The stock moves carry the receipt key and the reason: empty for a post, naming the original
    // receipt for a reversal.
    moveBarcodeStock(stock,
                     { stockmove::Receipt, receiptId, by.adminId, by.adminName, by.at, reason },
                     batch);
    batch.exec();
    return receiptId;
}

} // namespace

QString GoodsReceipts::emptyMessage()
{
    return QStringLiteral("进货单上没有货品，请先扫描条码或输入数量。");
}

QString GoodsReceipts::quantityMessage(const QString &barcode)
{
    return QStringLiteral("条码 %1 的数量必须是1到%2之间的整数。").arg(barcode).arg(MaxQuantity);
}

QString GoodsReceipts::unknownBarcodeMessage()
{
    return QStringLiteral("进货单上有条码已被删除或没有对应的货号，不能保存。");
}

QString GoodsReceipts::costMessage(const QString &barcode)
{
    return QStringLiteral("条码 %1 的进价不正确：不能小于0，也不能超过零售价的上限。").arg(barcode);
}

QString GoodsReceipts::notFoundMessage()
{
    return QStringLiteral("没有找到这张进货单。");
}

QString GoodsReceipts::reversalMessage()
{
    return QStringLiteral("这是一张冲销单，不能再冲销。");
}

QString GoodsReceipts::reversedAlreadyMessage(qint64 receiptId)
{
    return QStringLiteral("进货单 %1 已经冲销过了，不能再冲销。").arg(receiptId);
}

qint64 GoodsReceipts::post(const NewReceipt &receipt, const Cashier &by) const
{
    if (receipt.lines.isEmpty())
        throw Refusal(emptyMessage());
    // Supplier and memo are cleaned and fitted to 50 and 150 characters outside the retry loop,
    // since they do not depend on the database.
    const Header header { storableText(cleanTyped(receipt.supplier), 50, QStringLiteral("供应商")),
                          storableMemo(cleanTypedMemo(receipt.memo), 150, QStringLiteral("备注")),
                          0 };
    return retryOnConflict(m_db, [&] {
        Transaction tx(m_db);
        QList<qint64> ids;
        // Each barcode is looked up once, however many lines repeat it.
        for (const GoodsReceiptLine &line : receipt.lines)
            if (!ids.contains(line.barcodeId))
                ids.append(line.barcodeId);
        const QHash<qint64, Barcode> barcodes = barcodesOf(m_db, ids);
        QList<WrittenLine> lines;
        for (const GoodsReceiptLine &line : receipt.lines) {
            // Lines are checked in receipt order: unknown barcode first, then quantity, then cost.
            // The first failure refuses the whole receipt before the header is written.
            const auto barcode = barcodes.constFind(line.barcodeId);
            if (barcode == barcodes.constEnd())
                throw Refusal(unknownBarcodeMessage());
            if (line.quantity < 1 || line.quantity > MaxQuantity)
                throw Refusal(quantityMessage(barcode->code));
            // A cost is optional; when given, it must lie between zero and the largest Money,
            // otherwise the refusal names the barcode.
            if (line.cost
                && (*line.cost < Money() || *line.cost > Money::fromUnits(Money::MaxUnits)))
                throw Refusal(costMessage(barcode->code));
            // The stored price comes from the article row, not from the input line.
            lines.append({ line.barcodeId, line.quantity, barcode->price, line.cost });
        }
        const qint64 id = writeReceipt(m_db, header, lines, by, QString());
        tx.commit();
        return id;
    });
}

qint64 GoodsReceipts::reverse(qint64 receiptId, const Cashier &by) const
{
    return retryOnConflict(m_db, [&] {
        Transaction tx(m_db);
        // The receipt's row held: a second till reversing it waits, then finds
        // the reversal.
        Query held(m_db,
                   QStringLiteral("SELECT ReversesID FROM VxrReceipt WHERE ReceiptID = :id")
                           + m_db.dialect().forUpdate());
        held.bind(QStringLiteral(":id"), receiptId).exec();
        if (!held.next())
            throw Refusal(notFoundMessage());
        // A receipt that reverses another is itself never reversed.
        if (held.integer(QStringLiteral("ReversesID")) > 0)
            throw Refusal(reversalMessage());
        // The row exists, as the held query just found it, so posted is set. A reversedBy above 0
        // means some receipt already names this one as reversed.
        const std::optional<PostedReceipt> posted = read(receiptId);
        if (posted->reversedBy > 0)
            throw Refusal(reversedAlreadyMessage(receiptId));
        QList<WrittenLine> lines;
        for (const PostedReceipt::Line &line : posted->lines)
            lines.append({ line.barcodeId, -line.quantity, line.price, line.cost });
        // The reversal keeps the supplier and memo and records the original's key as ReversesID,
        // which is what read's ReversedBy subquery finds.
        const qint64 id = writeReceipt(m_db, { posted->supplier, posted->memo, receiptId }, lines,
                                       by, QStringLiteral("冲销进货单 %1").arg(receiptId));
        tx.commit();
        return id;
    });
}

std::optional<PostedReceipt> GoodsReceipts::read(qint64 receiptId) const
{
    // ReversedBy is the highest key of any receipt naming this one in ReversesID.
    Query q(m_db,
            QStringLiteral("SELECT r.ReceiptDate, r.Supplier, r.Memo, r.AdminName, r.Pieces, "
                           "r.Amount, r.ReversesID, (SELECT MAX(x.ReceiptID) FROM VxrReceipt x "
                           "WHERE x.ReversesID = r.ReceiptID) AS ReversedBy FROM VxrReceipt r "
                           "WHERE r.ReceiptID = :id"));
    q.bind(QStringLiteral(":id"), receiptId).exec();
    if (!q.next())
        return std::nullopt;
    PostedReceipt r;
    r.receiptId = receiptId;
    r.at = q.dateTime(QStringLiteral("ReceiptDate"));
    r.supplier = q.text(QStringLiteral("Supplier"));
    r.memo = q.value(QStringLiteral("Memo")).toString();
    r.adminName = q.text(QStringLiteral("AdminName"));
    r.pieces = q.integer(QStringLiteral("Pieces"));
    r.amount = q.money(QStringLiteral("Amount"));
    r.reverses = q.integer(QStringLiteral("ReversesID"));
    r.reversedBy = q.integer(QStringLiteral("ReversedBy"));
    // The barcode is left-joined, so a line whose barcode row is gone is still listed.
    Query lines(m_db,
                QStringLiteral("SELECT l.Pro_TiaoID, t.Pro_TiaoTiaoMa, l.Quantity, l.Price, l.Cost "
                               "FROM VxrReceiptLine l LEFT JOIN Pro_Tiao t ON t.Pro_TiaoID = "
                               "l.Pro_TiaoID WHERE l.ReceiptID = :id ORDER BY l.ReceiptLineID"));
    lines.bind(QStringLiteral(":id"), receiptId).exec();
    while (lines.next()) {
        PostedReceipt::Line line;
        line.barcodeId = lines.integer(QStringLiteral("Pro_TiaoID"));
        line.barcode = lines.text(QStringLiteral("Pro_TiaoTiaoMa"));
        line.quantity = lines.integer(QStringLiteral("Quantity"));
        line.price = lines.money(QStringLiteral("Price"));
        // Cost stays unset for a null column, keeping "no cost" distinct from a zero cost.
        if (!lines.value(QStringLiteral("Cost")).isNull())
            line.cost = lines.money(QStringLiteral("Cost"));
        r.lines.append(line);
    }
    return r;
}

} // namespace vxr
