#pragma once

#include "data/FieldRefusal.h"
#include "data/PagedQueryModel.h"
#include "till/TagLayout.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vxr {

class Database;
class Query;

// A product as the catalogue's editor holds it: every text as typed.
struct ProductEntry
{
    QString category, brand, unit; // names chosen in the three lists
    QString code, name, pinyin;
    QString purchasePrice, retailPrice, wholesalePrice;
    QString origin, memo;
    bool special = false;
    bool forSale = true;
};

// A product read back for the editor: names of its lists, values as text.
struct ProductDetails
{
    qint64 id = 0;
    QString category, brand, unit;
    QString code, name, pinyin;
    QString purchasePrice, retailPrice, wholesalePrice;
    QString origin, memo;
    bool special = false;
    bool forSale = false;
};

// The editor field a refused product sends the operator back to.
enum class ProductField {
    Code,
    Name,
    Pinyin,
    PurchasePrice,
    RetailPrice,
    WholesalePrice,
    Origin,
    Memo,
};

using ProductRefusal = FieldRefusal<ProductField>;

// Which column the search text is looked for in.
enum class SearchColumn { Code, Name, Pinyin };

// The search of the catalogue: every condition that is set must hold.
struct ProductSearch
{
    bool includeNotForSale = false;
    std::optional<QString> category; // nothing: every category
    std::optional<QString> brand; // nothing: every brand
    SearchColumn column = SearchColumn::Name;
    QString text; // as typed; empty: no condition
};

// The lists of the catalogue window: names on show, heaviest sort weight first.
struct CatalogueLists
{
    QStringList categories, brands, units;
};

// The shop's own product catalogue (Pro2), read through Pro2_View_All.
class Catalogue
{
public:
    explicit Catalogue(const Database &db) : m_db(db) { }

    CatalogueLists lists() const;

    // Lists products into the grid model (first page at once, more as it
    // scrolls), in product order. Each returns the statement it ran, which the
    // window keeps as its last query; model.refresh() runs it again.
    // Throws DbError; the model keeps its rows on failure.
    QString showProducts(PagedQueryModel &model, bool includeNotForSale) const;
    QString showSpecialOffers(PagedQueryModel &model) const;
    QString showSearch(PagedQueryModel &model, const ProductSearch &search) const;

    // Cleans the entry (trimmed, apostrophes replaced), checks it in the order
    // the window shows the messages and writes it. Raises ProductRefusal (nothing
    // written) or DbError. A code another till took a moment earlier is refused
    // with the same message as one that was there before.
    qint64 add(const ProductEntry &entry) const;
    void modify(qint64 productId, const ProductEntry &entry) const;
    // Deletes the product; nothing happens when there is none.
    void remove(qint64 productId) const;

    std::optional<ProductDetails> product(qint64 productId) const;
    // The hang tags of the products, one copy each, in the order given; a
    // product deleted meanwhile is left out.
    QList<TagProduct> tagProducts(const QList<qint64> &productIds) const;

    static const QString DuplicateOnAdd;
    static const QString DuplicateOnModify;

private:
    struct Row;
    Row checked(const ProductEntry &entry) const;
    static void bindRow(Query &q, const Row &row);
    bool codeTaken(const QString &code, qint64 exceptId) const;
    QString show(PagedQueryModel &model, const QString &filter,
                 const PagedQueryModel::Bindings &bindings = {}) const;

    const Database &m_db;
};

} // namespace vxr
