/*
 * Keeps the stock catalogue in three tables. Articles live in Pro_Huo, their styles in Pro_Kuan,
 * and each style's barcodes in Pro_Tiao, one barcode per colour and size. Writing methods run
 * inside a Transaction and check the typed input, throwing a Refusal that carries the operator's
 * message; they commit only after every check and write has passed. Before checking that a number
 * or barcode is unused, they run the dialect's value lock, when it offers one, so that writers
 * checking the same value take turns. Reads map rows into Article, Style, BarcodeRow and
 * BarcodeInfo values, with colour and size names joined in where shown.
 */
#include "Articles.h"

#include "data/Database.h"
#include "data/InputChecks.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Transaction.h"

#include <QSet>

namespace vxr {

namespace {

// The highest retail price an article may have.
Money maxPrice()
{
    // checkedPrice refuses only prices above this bound, so a price equal to the bound is
    // accepted.
    return Money::fromWhole(999'999) + Money::fromUnits(9'900);
}

// Generated barcodes: shop-internal EAN-13 of this prefix, numbered on.
const QString GeneratedPrefix = QStringLiteral("29");
// The two prefix digits and ten serial digits make the twelve digits that ean13 completes to
// thirteen.
constexpr int GeneratedDigits = 10;

// The text is cleaned and then passed through storableText with its maximum length. A result that
// is empty after this is refused with "请输入" and the field's name.
QString requiredText(const QString &typed, int max, const QString &field)
{
    const QString text = storableText(cleanTyped(typed), max, field);
    if (text.isEmpty())
        throw Refusal(QStringLiteral("请输入%1。").arg(field));
    return text;
}

Money checkedPrice(const QString &typed)
{
    // Text that does not parse, a negative amount or one above maxPrice is refused with
    // priceMessage; zero is accepted.
    const std::optional<Money> price = Money::parse(typed.trimmed());
    if (!price || *price < Money() || *price > maxPrice())
        throw Refusal(Articles::priceMessage());
    return *price;
}

void lockName(const Database &db, const QString &name)
{
    // An empty lock statement means the dialect has no value lock, and the duplicate check then
    // runs without one.
    const QString lock = db.dialect().lockValue(ValueLock::StockName);
    if (!lock.isEmpty())
        Query(db, lock).bind(QStringLiteral(":value"), name).exec();
}

Article articleOf(const Query &q)
{
    Article a;
    a.id = q.integer(QStringLiteral("Pro_HuoID"));
    a.number = q.text(QStringLiteral("Pro_HuoCard"));
    a.name = q.text(QStringLiteral("Pro_HuoName"));
    a.memo = q.value(QStringLiteral("Pro_Other")).toString();
    a.price = q.money(QStringLiteral("Pro_ShouJia"));
    a.categoryId = q.integer(QStringLiteral("Pro_SordID"));
    a.brandId = q.integer(QStringLiteral("Pro_BrankID"));
    a.sold = q.money(QStringLiteral("Pro_AllSaleNum"));
    a.inStock = q.money(QStringLiteral("Pro_AllCunNum"));
    a.amountSold = q.money(QStringLiteral("Pro_AllSaleJinE"));
    a.stockValue = q.money(QStringLiteral("Pro_AllCunJinE"));
    return a;
}

// These columns are prefixed with h, so every query using them must alias Pro_Huo as h, as
// article() and search() do.
const QString ArticleColumns = QStringLiteral(
        "h.Pro_HuoID, h.Pro_HuoCard, h.Pro_HuoName, h.Pro_Other, h.Pro_ShouJia, h.Pro_SordID, "
        "h.Pro_BrankID, h.Pro_AllSaleNum, h.Pro_AllCunNum, h.Pro_AllSaleJinE, h.Pro_AllCunJinE");

} // namespace

QString Articles::priceMessage()
{
    return QStringLiteral("零售价必须是0到999999.99之间的金额。");
}

QString Articles::barcodeTakenMessage(const QString &barcode, const QString &article,
                                      const QString &style, const QString &colour,
                                      const QString &size)
{
    return QStringLiteral("条码 %1 已经用在货号 %2、款号 %3（%4，%5）上，不能重复。")
            .arg(barcode, article, style, colour, size);
}

// The code is trimmed and then refused when it is empty, longer than MaxBarcode, or contains
// anything other than ASCII digits, ASCII letters and - . _ / +. For example, "AB 12" is refused
// for its space, and letters outside ASCII are refused as well.
QString Articles::checkedBarcode(const QString &typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        throw Refusal(QStringLiteral("请输入条码。"));
    if (code.size() > MaxBarcode)
        throw Refusal(QStringLiteral("条码“%1”太长，最多%2个字符。").arg(code).arg(MaxBarcode));
    for (const QChar c : code) {
        const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')
                || (c >= u'a' && c <= u'z') || QStringLiteral("-._/+").contains(c);
        if (!allowed)
            throw Refusal(QStringLiteral("条码“%1”含有空格、控制字符或其他字符，条码只能由数字、"
                                         "字母和 - . _ / + 组成。")
                                  .arg(shownAsTyped(code)));
    }
    return code;
}

// Needs at least twelve characters, all digits. The weights alternate 1, 3, 1, … from the first
// digit, and the outer % 10 turns a check of 10 into 0. For example, 290000000000 gives 2·1 + 9·3
// = 29, so the check is (10 − 9) % 10 = 1 and the result is 2900000000001.
QString Articles::ean13(const QString &twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return twelveDigits + QString::number((10 - sum % 10) % 10);
}

QString Articles::checkedNumber(const QString &typed, qint64 articleId) const
{
    const QString number = requiredText(typed, 50, QStringLiteral("货号"));
    // The key is prefixed with "货号", so that an article number and a style number ("款号" plus the
    // number in addStyle) with the same text do not share a lock.
    lockName(m_db, QString(QStringLiteral("货号") + number));
    Query same(m_db,
               QStringLiteral("SELECT Pro_HuoName FROM Pro_Huo WHERE trim(Pro_HuoCard) = :number "
                              "AND Pro_HuoID <> :id"));
    same.bind(QStringLiteral(":number"), number).bind(QStringLiteral(":id"), articleId).exec();
    if (same.next())
        throw Refusal(QStringLiteral("货号 %1 已经有了（%2），不能重复。")
                              .arg(number, same.text(QStringLiteral("Pro_HuoName"))));
    return number;
}

// Checks the typed fields of an article (its number against every other
// article but itself) and binds them to the statement that writes it.
void Articles::bindChecked(Query &q, const ArticleInput &input, qint64 articleId) const
{
    // C++17 evaluates the chained calls in order, so a duplicate or missing number is reported
    // before any fault in the name or price. The category and brand ids are bound without a check.
    q.bind(QStringLiteral(":number"), checkedNumber(input.number, articleId))
            .bind(QStringLiteral(":name"), requiredText(input.name, 100, QStringLiteral("货名")))
            .bindMoney(QStringLiteral(":price"), checkedPrice(input.price))
            .bind(QStringLiteral(":sort"), input.categoryId)
            .bind(QStringLiteral(":brand"), input.brandId)
            .bind(QStringLiteral(":memo"),
                  storableText(cleanTyped(input.memo), 150, QStringLiteral("备注")));
}

qint64 Articles::add(const ArticleInput &input) const
{
    // A Refusal from bindChecked or the insert leaves the transaction uncommitted.
    Transaction tx(m_db);
    Query q(m_db,
            QStringLiteral("INSERT INTO Pro_Huo (Pro_HuoCard, Pro_HuoName, Pro_ShouJia, "
                           "Pro_SordID, Pro_BrankID, Pro_Other, Pro_AllSaleNum, Pro_AllCunNum, "
                           "Pro_AllSaleJinE, Pro_AllCunJinE) VALUES (:number, :name, :price, "
                           ":sort, :brand, :memo, 0, 0, 0, 0) RETURNING Pro_HuoID"));
    bindChecked(q, input, 0);
    q.exec();
    // The RETURNING row supplies the new article's id; the four totals start at zero.
    q.next();
    const qint64 id = q.integer(QStringLiteral("Pro_HuoID"));
    tx.commit();
    return id;
}

void Articles::change(qint64 articleId, const ArticleInput &input) const
{
    Transaction tx(m_db);
    Query q(m_db,
            QStringLiteral("UPDATE Pro_Huo SET Pro_HuoCard = :number, Pro_HuoName = :name, "
                           "Pro_ShouJia = :price, Pro_SordID = :sort, Pro_BrankID = :brand, "
                           "Pro_Other = :memo WHERE Pro_HuoID = :id"));
    bindChecked(q, input, articleId);
    q.bind(QStringLiteral(":id"), articleId).exec();
    // No row changed means the article is gone; the Refusal is thrown before the commit.
    if (q.rowsAffected() == 0)
        throw Refusal(QStringLiteral("没有找到这个货号，可能已被删除。"));
    tx.commit();
}

std::optional<Article> Articles::article(qint64 articleId) const
{
    Query q(m_db,
            QStringLiteral("SELECT %1 FROM Pro_Huo h WHERE h.Pro_HuoID = :id").arg(ArticleColumns));
    q.bind(QStringLiteral(":id"), articleId).exec();
    if (!q.next())
        return std::nullopt;
    return articleOf(q);
}

QList<Article> Articles::search(const QString &text, int limit) const
{
    const Dialect &d = m_db.dialect();
    // The dialect's contains operator is used for the article number, name and style number. The
    // barcode must match the trimmed text exactly, through :code.
    const QString op = d.containsOperator();
    Query q(m_db,
            QStringLiteral("SELECT %1 FROM Pro_Huo h WHERE h.Pro_HuoCard %2 :p1 OR h.Pro_HuoName "
                           "%2 :p2 OR EXISTS (SELECT 1 FROM Pro_Kuan k WHERE k.Pro_HuoID = "
                           "h.Pro_HuoID AND (k.Pro_KuanCard %2 :p3 OR EXISTS (SELECT 1 FROM "
                           "Pro_Tiao t WHERE t.Pro_KuanID = k.Pro_KuanID AND t.Pro_TiaoTiaoMa = "
                           ":code))) ORDER BY h.Pro_HuoCard, h.Pro_HuoID")
                            .arg(ArticleColumns, op)
                    + d.limit(limit));
    // The cleaned text, as the dialect's containsPattern renders it, is wrapped in % on both
    // sides, so it can match anywhere in the value.
    const QString pattern =
            QLatin1Char('%') + d.containsPattern(cleanTyped(text)) + QLatin1Char('%');
    q.bind(QStringLiteral(":p1"), pattern)
            .bind(QStringLiteral(":p2"), pattern)
            .bind(QStringLiteral(":p3"), pattern)
            .bind(QStringLiteral(":code"), text.trimmed())
            .exec();
    QList<Article> list;
    while (q.next())
        list.append(articleOf(q));
    return list;
}

qint64 Articles::addStyle(qint64 articleId, const QString &typedNumber,
                          const QString &typedStyle) const
{
    Transaction tx(m_db);
    // The typed number and style are checked before the article lookup, so input faults are
    // reported first.
    const QString number = requiredText(typedNumber, 50, QStringLiteral("款号"));
    const QString style = storableText(cleanTyped(typedStyle), 50, QStringLiteral("款型"));
    if (!article(articleId))
        throw Refusal(QStringLiteral("没有找到这个货号，可能已被删除。"));
    lockName(m_db, QString(QStringLiteral("款号") + number));
    // Style numbers must be unique across all articles, not just this one. The LEFT JOIN still
    // finds a style whose article row is missing, and reports it with that article's number.
    Query same(m_db,
               QStringLiteral("SELECT h.Pro_HuoCard FROM Pro_Kuan k LEFT JOIN Pro_Huo h ON "
                              "h.Pro_HuoID = k.Pro_HuoID WHERE trim(k.Pro_KuanCard) = :number"));
    same.bind(QStringLiteral(":number"), number).exec();
    if (same.next())
        throw Refusal(QStringLiteral("款号 %1 已经有了（货号 %2），不能重复。")
                              .arg(number, same.text(QStringLiteral("Pro_HuoCard"))));
    Query q(m_db,
            QStringLiteral("INSERT INTO Pro_Kuan (Pro_HuoID, Pro_KuanCard, Pro_KuanXing) VALUES "
                           "(:article, :number, :style) RETURNING Pro_KuanID"));
    q.bind(QStringLiteral(":article"), articleId)
            .bind(QStringLiteral(":number"), number)
            .bind(QStringLiteral(":style"), style)
            .exec();
    q.next();
    const qint64 id = q.integer(QStringLiteral("Pro_KuanID"));
    tx.commit();
    return id;
}

QList<Style> Articles::styles(qint64 articleId) const
{
    Query q(m_db,
            QStringLiteral("SELECT Pro_KuanID, Pro_KuanCard, Pro_KuanXing FROM Pro_Kuan WHERE "
                           "Pro_HuoID = :id ORDER BY Pro_KuanCard, Pro_KuanID"));
    q.bind(QStringLiteral(":id"), articleId).exec();
    QList<Style> list;
    while (q.next())
        list.append({ q.integer(QStringLiteral("Pro_KuanID")), articleId,
                      q.text(QStringLiteral("Pro_KuanCard")),
                      q.text(QStringLiteral("Pro_KuanXing")) });
    return list;
}

QList<BarcodeRow> Articles::barcodes(qint64 styleId) const
{
    Query q(m_db,
            QStringLiteral("SELECT Pro_TiaoID, Pro_TiaoTiaoMa, Pro_TiaoColorID, Pro_TiaoSizeID "
                           "FROM Pro_Tiao WHERE Pro_KuanID = :id ORDER BY Pro_TiaoID"));
    q.bind(QStringLiteral(":id"), styleId).exec();
    QList<BarcodeRow> list;
    while (q.next())
        list.append({ q.integer(QStringLiteral("Pro_TiaoID")),
                      q.text(QStringLiteral("Pro_TiaoTiaoMa")),
                      q.integer(QStringLiteral("Pro_TiaoColorID")),
                      q.integer(QStringLiteral("Pro_TiaoSizeID")) });
    return list;
}

namespace {

// The inner joins to Pro_Kuan and Pro_Huo leave out barcodes without a style or article row. The
// left joins keep barcodes whose colour or size row is missing.
const QString InfoQuery = QStringLiteral(
        "SELECT t.Pro_TiaoID, t.Pro_TiaoTiaoMa, h.Pro_HuoCard, h.Pro_HuoName, k.Pro_KuanCard, "
        "c.ColorName, z.SizeName, t.Pro_TiaoColorID, t.Pro_TiaoSizeID FROM Pro_Tiao t JOIN "
        "Pro_Kuan k ON k.Pro_KuanID = t.Pro_KuanID JOIN Pro_Huo h ON h.Pro_HuoID = k.Pro_HuoID "
        "LEFT JOIN SL_Color c ON c.ColorID = t.Pro_TiaoColorID LEFT JOIN SL_Size z ON z.SizeID = "
        "t.Pro_TiaoSizeID ");

BarcodeInfo infoOf(const Query &q)
{
    return {
        q.integer(QStringLiteral("Pro_TiaoID")),    q.text(QStringLiteral("Pro_TiaoTiaoMa")),
        q.text(QStringLiteral("Pro_HuoCard")),      q.text(QStringLiteral("Pro_HuoName")),
        q.text(QStringLiteral("Pro_KuanCard")),     q.text(QStringLiteral("ColorName")),
        q.text(QStringLiteral("SizeName")),         q.integer(QStringLiteral("Pro_TiaoColorID")),
        q.integer(QStringLiteral("Pro_TiaoSizeID"))
    };
}

} // namespace

std::optional<BarcodeInfo> Articles::byBarcode(const QString &code) const
{
    Query q(m_db,
            InfoQuery + QStringLiteral("WHERE t.Pro_TiaoTiaoMa = :code ORDER BY t.Pro_TiaoID")
                    + m_db.dialect().limit(1));
    q.bind(QStringLiteral(":code"), code.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    return infoOf(q);
}

QList<BarcodeInfo> Articles::ofStyle(const QString &styleNumber) const
{
    Query q(m_db,
            InfoQuery
                    + QStringLiteral("WHERE trim(k.Pro_KuanCard) = :style ORDER BY t.Pro_TiaoID"));
    // The stored style number is trimmed and the typed one cleaned, and the two must then match
    // exactly.
    q.bind(QStringLiteral(":style"), cleanTyped(styleNumber)).exec();
    QList<BarcodeInfo> list;
    while (q.next())
        list.append(infoOf(q));
    return list;
}

// The next free generated barcode: the highest of the prefix and its length,
// numbered on. Called under the barcode lock.
QString Articles::nextGenerated() const
{
    Query q(m_db,
            QStringLiteral("SELECT MAX(Pro_TiaoTiaoMa) AS m FROM Pro_Tiao WHERE Pro_TiaoTiaoMa "
                           ">= :low AND Pro_TiaoTiaoMa <= :high"));
    // The bounds are "29" followed by eleven 0s or eleven 9s. This covers thirteen-character codes
    // with the prefix, and MAX compares them as text.
    q.bind(QStringLiteral(":low"), QString(GeneratedPrefix + QString(GeneratedDigits + 1, u'0')))
            .bind(QStringLiteral(":high"),
                  QString(GeneratedPrefix + QString(GeneratedDigits + 1, u'9')))
            .exec();
    qint64 serial = 0;
    if (q.next()) {
        bool ok = false;
        // mid skips the prefix and takes the ten serial digits, dropping the check digit. For
        // example, a highest code of 2900000000056 gives 5, so serial 6 yields 2900000000063. When
        // nothing parses, numbering starts at 0, which gives 2900000000001.
        const qint64 highest = q.text(QStringLiteral("m"))
                                       .mid(GeneratedPrefix.size(), GeneratedDigits)
                                       .toLongLong(&ok);
        if (ok)
            serial = highest + 1;
    }
    return ean13(GeneratedPrefix
                 + QStringLiteral("%1").arg(serial, GeneratedDigits, 10, QLatin1Char('0')));
}

QList<qint64> Articles::createBarcodes(qint64 styleId, const QList<GridCell> &cells) const
{
    // An empty grid is refused before the transaction is opened.
    if (cells.isEmpty())
        throw Refusal(QStringLiteral("请在表格中勾选要建条码的颜色和尺码。"));
    Transaction tx(m_db);
    Query style(m_db,
                QStringLiteral("SELECT k.Pro_KuanCard FROM Pro_Kuan k WHERE k.Pro_KuanID = :id"));
    style.bind(QStringLiteral(":id"), styleId).exec();
    if (!style.next())
        throw Refusal(QStringLiteral("没有找到这个款号，可能已被删除。"));
    const QString styleNumber = style.text(QStringLiteral("Pro_KuanCard"));

    // One lock value covers all barcode creation, since generated numbers depend on the highest
    // code already stored.
    const QString lock = m_db.dialect().lockValue(ValueLock::Barcode);
    if (!lock.isEmpty())
        Query(m_db, lock).bind(QStringLiteral(":value"), QStringLiteral("条码")).exec();

    // The set is seeded with the style's existing colour and size pairs, and each cell's pair is
    // added as it is handled. A pair chosen twice in the grid is therefore refused as already
    // having a barcode.
    QSet<std::pair<qint64, qint64>> taken;
    for (const BarcodeRow &row : barcodes(styleId))
        taken.insert({ row.colourId, row.sizeId });
    // The lookups supply names only for the refusal message, and give an empty name when the row
    // is missing; table and column names come from the two fixed lambdas.
    const auto nameOf = [this](const QString &table, const QString &key, const QString &column,
                               qint64 id) {
        Query q(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(column, table, key));
        q.bind(QStringLiteral(":id"), id).exec();
        return q.next() ? q.text(column) : QString();
    };
    const auto colourName = [&](qint64 id) {
        return nameOf(QStringLiteral("SL_Color"), QStringLiteral("ColorID"),
                      QStringLiteral("ColorName"), id);
    };
    const auto sizeName = [&](qint64 id) {
        return nameOf(QStringLiteral("SL_Size"), QStringLiteral("SizeID"),
                      QStringLiteral("SizeName"), id);
    };

    QSet<QString> typedHere;
    QList<qint64> ids;
    for (const GridCell &cell : cells) {
        if (taken.contains({ cell.colourId, cell.sizeId }))
            throw Refusal(
                    QStringLiteral("款号 %1 的（%2，%3）已经有条码了。")
                            .arg(styleNumber, colourName(cell.colourId), sizeName(cell.sizeId)));
        taken.insert({ cell.colourId, cell.sizeId });
        // A blank cell gets a generated code. That code is inserted before the next cell asks, so
        // the next nextGenerated call in this transaction sees it and numbers on from it.
        const QString code =
                cell.barcode.trimmed().isEmpty() ? nextGenerated() : checkedBarcode(cell.barcode);
        // This catches a code used twice within the grid, and gives a message about the grid
        // rather than the holder message from the database check below.
        if (typedHere.contains(code))
            throw Refusal(QStringLiteral("条码 %1 在表格中填了两次。").arg(code));
        typedHere.insert(code);
        // This checks every style's barcodes. The left joins still report a code whose style,
        // article, colour or size row is missing.
        Query holder(m_db,
                     QStringLiteral("SELECT h.Pro_HuoCard, k.Pro_KuanCard, c.ColorName, s.SizeName "
                                    "FROM Pro_Tiao t LEFT JOIN Pro_Kuan k ON k.Pro_KuanID = "
                                    "t.Pro_KuanID LEFT JOIN Pro_Huo h ON h.Pro_HuoID = "
                                    "k.Pro_HuoID LEFT JOIN SL_Color c ON c.ColorID = "
                                    "t.Pro_TiaoColorID LEFT JOIN SL_Size s ON s.SizeID = "
                                    "t.Pro_TiaoSizeID WHERE t.Pro_TiaoTiaoMa = :code"));
        holder.bind(QStringLiteral(":code"), code).exec();
        if (holder.next())
            throw Refusal(barcodeTakenMessage(code, holder.text(QStringLiteral("Pro_HuoCard")),
                                              holder.text(QStringLiteral("Pro_KuanCard")),
                                              holder.text(QStringLiteral("ColorName")),
                                              holder.text(QStringLiteral("SizeName"))));
        Query insert(m_db,
                     QStringLiteral("INSERT INTO Pro_Tiao (Pro_KuanID, Pro_TiaoTiaoMa, "
                                    "Pro_TiaoColorID, Pro_TiaoSizeID) VALUES (:style, :code, "
                                    ":colour, :size) RETURNING Pro_TiaoID"));
        insert.bind(QStringLiteral(":style"), styleId)
                .bind(QStringLiteral(":code"), code)
                .bind(QStringLiteral(":colour"), cell.colourId)
                .bind(QStringLiteral(":size"), cell.sizeId)
                .exec();
        insert.next();
        ids.append(insert.integer(QStringLiteral("Pro_TiaoID")));
    }
    // Nothing is committed unless every cell has passed its checks and been inserted.
    tx.commit();
    return ids;
}

} // namespace vxr
