/*
 * Reads and writes the shop's product catalogue. It fills a paged grid model with listings (all
 * products, special offers, or a search built from optional conditions), loads one product for the
 * editor, and inserts, updates or deletes Pro2 rows. Each write first passes the typed entry
 * through checked(), which cleans, validates and converts it into a Row of stored values.
 * bindRow() then binds that Row inside a Transaction, and the change goes to the audit trail
 * before the commit. A code clash is checked before writing and again after a refused write has
 * rolled back, so both cases reach the operator as the same ProductRefusal.
 */
#include "Catalogue.h"

#include "data/AuditTrail.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/Transaction.h"

namespace vxr {

// The message add() raises for a code already in use, both before inserting and after the database
// refused the insert.
const QString Catalogue::DuplicateOnAdd =
        QStringLiteral("此产品编码已经存在，不能重复，请换一个试试！");
// The message modify() raises when another product already holds the code.
const QString Catalogue::DuplicateOnModify =
        QStringLiteral("这个编码已经存在，不能为重复，请换一个！");

namespace {

// The grid's columns; the aliases are its titles.
const QString kGridQuery = QStringLiteral(
        "Select pro2id as 序号,Pro2Card as 编码, Pro2Name as 产品名,  ProSortName as 分类, "
        "BrandName as 品牌, DanweiName as 单位, Pro2ShouJia as 零售价,Pro2PifaJia as 批发价 "
        ",Pro2TejiaYes as 是否特价,Pro2Show as 是否销售 from Pro2_View_All ");

// The widest value each text column holds.
constexpr int kCodeChars = 20;
// fitting() passes these limits to storableText, which refuses longer text instead of cutting it.
constexpr int kNameChars = 100;
constexpr int kPinyinChars = 50;
constexpr int kOriginChars = 50;
constexpr int kMemoChars = 150;

// Maps the enum to a fixed column name that goes into the SQL text itself, so no typed text ever
// becomes part of the statement; the search text is always bound.
QString searchColumn(SearchColumn column)
{
    switch (column) {
    case SearchColumn::Code:
        return QStringLiteral("Pro2Card");
    case SearchColumn::Name:
        return QStringLiteral("Pro2Name");
    case SearchColumn::Pinyin:
        return QStringLiteral("Pro2PinYing");
    }
    // All three enumerators return above; an out-of-range value must never reach this point.
    Q_UNREACHABLE();
}

// A "contains" pattern that finds the text itself: LIKE's wildcards typed by
// the operator are plain characters.
QString containsPattern(const QString &text)
{
    // Example: "50%_off" becomes "%50\%\_off%", and showSearch's ESCAPE '\' makes the escaped
    // characters match literally. The reserve covers the two outer wildcards; each escape adds one
    // more character.
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The identifiers come from the fixed arguments in lists(), never from typed text. Rows with the
// show flag 1 are returned by weight, heaviest first, and equal weights by ascending id.
QStringList shownNames(const Database &db, const char *table, const char *nameColumn,
                       const char *showColumn, const char *orderColumn, const char *idColumn)
{
    const QString name = QLatin1String(nameColumn);
    Query q(db,
            QStringLiteral("select %1 from %2 where %3 = 1 order by %4 DESC, %5")
                    .arg(name, QLatin1String(table), QLatin1String(showColumn),
                         QLatin1String(orderColumn), QLatin1String(idColumn)));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(name);
    return names;
}

// A price as the row stores it: nothing for an empty text (where allowed), else
// an exact amount that is not negative.
QVariant priceValue(const Database &db, const QString &text, const QString &fieldName,
                    ProductField field)
{
    // A null double-typed value binds as NULL. Only the purchase and wholesale prices can arrive
    // here empty, because checked() refuses an empty retail price first.
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    Money::ParseError why = Money::ParseError::None;
    // Typed to the cent, as every amount a person types.
    const std::optional<Money> price = Money::parseTyped(text, &why);
    // The refusal carries the field so the editor can send the operator back to it; the message
    // depends on the parse error reported in why.
    if (!price)
        throw ProductRefusal(Money::parseMessage(text, why), field);
    if (price->isNegative())
        throw ProductRefusal(QStringLiteral("%1不能为负数！").arg(fieldName), field);
    // The dialect turns the exact amount into the value the database receives, so no
    // floating-point rounding enters the stored price.
    return db.dialect().money(*price);
}

// Keeps storableText's message but rethrows it as a ProductRefusal that names the editor field.
QString fitting(const QString &text, int maxChars, const QString &fieldName, ProductField field)
{
    try {
        return storableText(text, maxChars, fieldName);
    } catch (const Refusal &refusal) {
        throw ProductRefusal(refusal.message(), field);
    }
}

} // namespace

// The entry as it is bound: cleaned texts within their limits, prices as QVariants (null when none
// was given), list names turned into ids, and both flags as 1 or 0.
struct Catalogue::Row
{
    QString code, name, pinyin, origin, memo;
    QVariant purchasePrice, retailPrice, wholesalePrice;
    int categoryId = 0, brandId = 0, unitId = 0;
    int special = 0, forSale = 0;

    // The row as the editor would read it back (list names as chosen, prices as text).
    ProductDetails details(const ProductEntry &entry) const;
};

// Binds every placeholder shared by the INSERT and the UPDATE; modify() binds :id on its own
// afterwards.
void Catalogue::bindRow(Query &q, const Row &row)
{
    q.bind(QStringLiteral(":code"), row.code)
            .bind(QStringLiteral(":name"), row.name)
            .bind(QStringLiteral(":pinyin"), row.pinyin)
            .bind(QStringLiteral(":purchase"), row.purchasePrice)
            .bind(QStringLiteral(":retail"), row.retailPrice)
            .bind(QStringLiteral(":wholesale"), row.wholesalePrice)
            .bind(QStringLiteral(":origin"), row.origin)
            .bind(QStringLiteral(":memo"), row.memo)
            .bind(QStringLiteral(":special"), row.special)
            .bind(QStringLiteral(":forSale"), row.forSale)
            .bind(QStringLiteral(":sort"), row.categoryId)
            .bind(QStringLiteral(":brand"), row.brandId)
            .bind(QStringLiteral(":unit"), row.unitId);
}

// The brace initialiser fills CatalogueLists in member order: categories, brands, units.
CatalogueLists Catalogue::lists() const
{
    return { shownNames(m_db, "SL_ProSort", "ProSortName", "ProSortShow", "ProSortOrder",
                        "ProSortID"),
             shownNames(m_db, "SL_Brand", "BrandName", "BrandShow", "BrandOrder", "BrandID"),
             shownNames(m_db, "SL_Danwei", "DanweiName", "DanweiShow", "DanweiOrder", "DanweiID") };
}

// The filter is appended as SQL text, so it must begin with a space. The three callers pass only
// fixed strings; every typed value travels in bindings. The returned statement is the one handed
// to the model.
QString Catalogue::show(PagedQueryModel &model, const QString &filter,
                        const PagedQueryModel::Bindings &bindings) const
{
    const QString sql = kGridQuery + filter + QStringLiteral(" Order by Pro2ID");
    model.setQuery(m_db, sql, bindings);
    return sql;
}

QString Catalogue::showProducts(PagedQueryModel &model, bool includeNotForSale) const
{
    return show(model, includeNotForSale ? QString() : QStringLiteral(" where Pro2Show=1 "));
}

QString Catalogue::showSpecialOffers(PagedQueryModel &model) const
{
    return show(model, QStringLiteral(" where Pro2TejiaYes=1 "));
}

QString Catalogue::showSearch(PagedQueryModel &model, const ProductSearch &search) const
{
    QStringList conditions;
    PagedQueryModel::Bindings bindings;
    // "Pro2Show >= 0" lets both states through but keeps at least one condition, so " where " is
    // never left on its own before the "and"-joined list.
    conditions << (search.includeNotForSale ? QStringLiteral("Pro2Show >= 0")
                                            : QStringLiteral("Pro2Show = 1"));
    if (search.category) {
        conditions << QStringLiteral("ProSortName = :category");
        bindings.append({ QStringLiteral(":category"), *search.category });
    }
    if (search.brand) {
        conditions << QStringLiteral("BrandName = :brand");
        bindings.append({ QStringLiteral(":brand"), *search.brand });
    }
    // The search text is cleaned the same way checked() cleans stored codes and names, so a typed
    // apostrophe is compared in its stored form.
    const QString text = cleanTyped(search.text);
    if (!text.isEmpty()) {
        // Example: searching names for "a_b" binds "%a\_b%", and the ESCAPE clause makes "\_"
        // match a literal underscore.
        conditions << QStringLiteral("%1 %2 :text ESCAPE '\\'")
                              .arg(searchColumn(search.column), m_db.dialect().containsOperator());
        bindings.append({ QStringLiteral(":text"), containsPattern(text) });
    }
    return show(model, QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")),
                bindings);
}

// The first failure throws, so the operator sees one message at a time. The required-field checks
// come first (code, name, pinyin, retail price), then the length limits, then prices, then the
// list lookups. The retail text is cleaned once and reused for both its emptiness check and its
// parse.
Catalogue::Row Catalogue::checked(const ProductEntry &e) const
{
    Row row;
    row.code = cleanTyped(e.code);
    row.name = cleanTyped(e.name);
    row.pinyin = cleanTyped(e.pinyin);
    const QString retail = cleanTyped(e.retailPrice);
    if (row.code.isEmpty())
        throw ProductRefusal(QStringLiteral("编码不能为空！"), ProductField::Code);
    if (row.name.isEmpty())
        throw ProductRefusal(QStringLiteral("产品名不能为空！"), ProductField::Name);
    if (row.pinyin.isEmpty())
        throw ProductRefusal(QStringLiteral("拼音首字母不能为空！"), ProductField::Pinyin);
    if (retail.isEmpty())
        throw ProductRefusal(QStringLiteral("零售价不能为空！"), ProductField::RetailPrice);

    // Lengths are measured on the cleaned text, which is what gets stored.
    row.code = fitting(row.code, kCodeChars, QStringLiteral("编码"), ProductField::Code);
    row.name = fitting(row.name, kNameChars, QStringLiteral("产品名"), ProductField::Name);
    row.pinyin =
            fitting(row.pinyin, kPinyinChars, QStringLiteral("拼音首字母"), ProductField::Pinyin);
    row.origin = fitting(cleanTyped(e.origin), kOriginChars, QStringLiteral("产地"),
                         ProductField::Origin);
    row.memo = fitting(cleanTyped(e.memo), kMemoChars, QStringLiteral("备注"), ProductField::Memo);
    row.purchasePrice = priceValue(m_db, cleanTyped(e.purchasePrice), QStringLiteral("进货价"),
                                   ProductField::PurchasePrice);
    row.retailPrice = priceValue(m_db, retail, QStringLiteral("零售价"), ProductField::RetailPrice);
    row.wholesalePrice = priceValue(m_db, cleanTyped(e.wholesalePrice), QStringLiteral("批发价"),
                                    ProductField::WholesalePrice);

    // Names chosen in the three lists are turned into the ids the row stores.
    const Lookups lookups(m_db);
    row.categoryId = lookups.categoryId(cleanTyped(e.category));
    row.brandId = lookups.brandId(cleanTyped(e.brand));
    row.unitId = lookups.unitId(cleanTyped(e.unit));
    // The flags are stored as 1 or 0; details() and product() turn them back into bools by
    // comparing with 1.
    row.special = e.special ? 1 : 0;
    row.forSale = e.forSale ? 1 : 0;
    return row;
}

namespace {

// A price as the audit trail shows it: "120", "99.5"; empty when none was given.
QString priceText(const QVariant &stored)
{
    // Used on values checked() produced; a NULL price becomes empty text, so it compares as "no
    // price" in the audit trail.
    return stored.isNull() ? QString() : Money::fromVariant(stored).toGeneralText();
}

// Database text is re-parsed so a stored "120.00" and a typed "120" compare equal in the audit.
// Text that does not parse is returned unchanged.
QString priceText(const QString &shown)
{
    const std::optional<Money> price = Money::parse(shown);
    return price ? price->toGeneralText() : shown;
}

// A product change for the audit trail, the prices first so that a price change
// is seen at a glance.
AuditChanges productChanges(const ProductDetails &before, const ProductDetails &after)
{
    return AuditChanges()
            .compare(QStringLiteral("零售价"), priceText(before.retailPrice), after.retailPrice)
            .compare(QStringLiteral("进货价"), priceText(before.purchasePrice), after.purchasePrice)
            .compare(QStringLiteral("批发价"), priceText(before.wholesalePrice),
                     after.wholesalePrice)
            .compare(QStringLiteral("编码"), before.code, after.code)
            .compare(QStringLiteral("产品名"), before.name, after.name)
            .compare(QStringLiteral("拼音首字母"), before.pinyin, after.pinyin)
            .compare(QStringLiteral("类别"), before.category, after.category)
            .compare(QStringLiteral("品牌"), before.brand, after.brand)
            .compare(QStringLiteral("单位"), before.unit, after.unit)
            .compare(QStringLiteral("产地"), before.origin, after.origin)
            .compare(QStringLiteral("备注"), before.memo, after.memo)
            .compare(QStringLiteral("特价"), before.special, after.special)
            .compare(QStringLiteral("在售"), before.forSale, after.forSale);
}

} // namespace

// List names come from the cleaned entry rather than from the looked-up ids. Prices use the same
// general text as priceText(QString) gives for product(), so productChanges compares like with
// like.
ProductDetails Catalogue::Row::details(const ProductEntry &entry) const
{
    ProductDetails d;
    d.category = cleanTyped(entry.category);
    d.brand = cleanTyped(entry.brand);
    d.unit = cleanTyped(entry.unit);
    d.code = code;
    d.name = name;
    d.pinyin = pinyin;
    d.purchasePrice = priceText(purchasePrice);
    d.retailPrice = priceText(retailPrice);
    d.wholesalePrice = priceText(wholesalePrice);
    d.origin = origin;
    d.memo = memo;
    d.special = special == 1;
    d.forSale = forSale == 1;
    return d;
}

// Returns true when at least one other row holds the code. modify() passes its own id so the
// product is not counted against itself; add() passes 0, which excludes only a row whose id is 0.
bool Catalogue::codeTaken(const QString &code, qint64 exceptId) const
{
    Query q(m_db,
            QStringLiteral("select Pro2ID from Pro2 where Pro2Card = :code and Pro2ID <> :id"));
    q.bind(QStringLiteral(":code"), code).bind(QStringLiteral(":id"), exceptId).exec();
    return q.next();
}

// The early check gives the usual message without attempting a failing insert. The retry in the
// catch covers a code taken between that check and the insert.
qint64 Catalogue::add(const ProductEntry &entry) const
{
    const Row row = checked(entry);
    if (codeTaken(row.code, 0))
        throw ProductRefusal(DuplicateOnAdd, ProductField::Code);
    try {
        Transaction tx(m_db);
        Query q(m_db,
                QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2PinYing, Pro2JinJia, "
                               "Pro2ShouJia, Pro2PifaJia, Pro2Chandi, Pro2Other, Pro2TejiaYes, "
                               "Pro2Show, Pro2SortID, Pro2BrandID, Pro2DanweiID) VALUES (:code, "
                               ":name, :pinyin, :purchase, :retail, :wholesale, :origin, :memo, "
                               ":special, :forSale, :sort, :brand, :unit) RETURNING Pro2ID"));
        bindRow(q, row);
        q.exec();
        // RETURNING must yield the new key. Without it a DbError is thrown, which the catch treats
        // like any other database failure.
        if (!q.next())
            throw DbError(QStringLiteral("没有得到新产品的编号。"));
        const qint64 id = q.integer(QStringLiteral("Pro2ID"));
        // An empty ProductDetails stands for the state before, so every value given shows up as
        // new. The audit is written inside the transaction and rolls back with the insert.
        AuditTrail(m_db).record(audit::ProductAdded, row.code,
                                productChanges(ProductDetails {}, row.details(entry)));
        tx.commit();
        return id;
    } catch (const DbError &) {
        // The unique index refused a code that another till added meanwhile. The
        // transaction is rolled back by now, so the check can run.
        if (codeTaken(row.code, 0))
            throw ProductRefusal(DuplicateOnAdd, ProductField::Code);
        // The code is still free, so the original database error goes on to the caller.
        throw;
    }
}

// Follows the same pattern as add(), but excludes the product's own id from the code check and
// compares against the row as it was read inside the transaction.
void Catalogue::modify(qint64 productId, const ProductEntry &entry) const
{
    const Row row = checked(entry);
    if (codeTaken(row.code, productId))
        throw ProductRefusal(DuplicateOnModify, ProductField::Code);
    try {
        Transaction tx(m_db);
        // Reading inside the transaction ties the audit's "before" values to the row the update
        // overwrites.
        const std::optional<ProductDetails> before = product(productId);
        Query q(m_db,
                QStringLiteral("UPDATE Pro2 SET Pro2Card = :code, Pro2Name = :name, Pro2PinYing = "
                               ":pinyin, Pro2JinJia = :purchase, Pro2ShouJia = :retail, "
                               "Pro2PifaJia = :wholesale, Pro2Chandi = :origin, Pro2Other = "
                               ":memo, Pro2TejiaYes = :special, Pro2Show = :forSale, Pro2SortID "
                               "= :sort, Pro2BrandID = :brand, Pro2DanweiID = :unit WHERE Pro2ID "
                               "= :id"));
        bindRow(q, row);
        q.bind(QStringLiteral(":id"), productId);
        q.exec();
        // When no row matched, or the product had vanished before the read, the throw leaves the
        // transaction uncommitted.
        if (q.rowsAffected() == 0 || !before)
            throw Refusal(QStringLiteral("这个产品已经被删除，修改没有保存。"));
        // The change is filed under the old code, so a renamed code is recorded under the name it
        // had.
        AuditTrail(m_db).record(audit::ProductChanged, before->code,
                                productChanges(*before, row.details(entry)));
        tx.commit();
    } catch (const DbError &) {
        if (codeTaken(row.code, productId))
            throw ProductRefusal(DuplicateOnModify, ProductField::Code);
        throw;
    }
}

// Deleting a missing id runs a delete that matches nothing, records no audit entry and commits
// nothing else.
void Catalogue::remove(qint64 productId) const
{
    Transaction tx(m_db);
    const std::optional<ProductDetails> before = product(productId);
    Query(m_db, QStringLiteral("Delete from Pro2 where Pro2ID = :id"))
            .bind(QStringLiteral(":id"), productId)
            .exec();
    // Only the name and retail price are noted, read before the delete inside the same
    // transaction.
    if (before)
        AuditTrail(m_db).record(
                audit::ProductDeleted, before->code,
                AuditChanges()
                        .note(QStringLiteral("产品名"), before->name)
                        .note(QStringLiteral("零售价"), priceText(before->retailPrice)));
    tx.commit();
}

// Every value is read as the view's text, so prices stay in the database's format until
// priceText(QString) normalises them. Returns nullopt when no row has the id.
std::optional<ProductDetails> Catalogue::product(qint64 productId) const
{
    Query q(m_db, QStringLiteral("Select * from Pro2_View_All where Pro2ID = :id"));
    q.bind(QStringLiteral(":id"), productId).exec();
    if (!q.next())
        return std::nullopt;
    ProductDetails p;
    p.id = q.integer(QStringLiteral("Pro2ID"));
    p.category = q.text(QStringLiteral("ProSortName"));
    p.brand = q.text(QStringLiteral("BrandName"));
    p.unit = q.text(QStringLiteral("DanweiName"));
    p.code = q.text(QStringLiteral("Pro2Card"));
    p.name = q.text(QStringLiteral("Pro2Name"));
    p.pinyin = q.text(QStringLiteral("Pro2PinYing"));
    p.purchasePrice = q.text(QStringLiteral("Pro2JinJia"));
    p.retailPrice = q.text(QStringLiteral("Pro2ShouJia"));
    p.wholesalePrice = q.text(QStringLiteral("Pro2PifaJia"));
    p.origin = q.text(QStringLiteral("Pro2Chandi"));
    p.memo = q.text(QStringLiteral("Pro2Other"));
    p.special = q.integer(QStringLiteral("Pro2TejiaYes")) == 1;
    p.forSale = q.integer(QStringLiteral("Pro2Show")) == 1;
    return p;
}

// One statement is rebound and run for each id. Missing ids are skipped and the rest keep the
// input order; an id given twice gives two tags.
QList<TagProduct> Catalogue::tagProducts(const QList<qint64> &productIds) const
{
    QList<TagProduct> tags;
    Query q(m_db,
            QStringLiteral("Select Pro2Card, Pro2Name, Pro2ShouJia, BrandName from Pro2_View_All "
                           "where Pro2ID = :id"));
    for (qint64 id : productIds) {
        q.bind(QStringLiteral(":id"), id).exec();
        if (!q.next())
            continue;
        TagProduct tag;
        // Texts are trimmed of surrounding spaces before they go onto the tag.
        tag.code = q.text(QStringLiteral("Pro2Card")).trimmed();
        tag.name = q.text(QStringLiteral("Pro2Name")).trimmed();
        tag.price = q.money(QStringLiteral("Pro2ShouJia"));
        tag.brand = q.text(QStringLiteral("BrandName")).trimmed();
        tags.append(tag);
    }
    return tags;
}

} // namespace vxr
