#pragma once

#include "till/TagLayout.h"

#include <QString>
#include <QStringList>

namespace vxr {

class Database;
class PagedQueryModel;

// The product search of the two sales modes that have one: the shop's own
// catalogue (mode "1", handing back the product code) and the stock system's
// barcodes (mode "2", handing back the barcode).
class GoodsSearch
{
public:
    // How the name filter compares: "contains" while the name is typed, "begins
    // with" in the stock system when a list choice runs the search.
    enum class NameMatch { Contains, BeginsWith };

    struct Filter
    {
        QString name; // no filter when empty
        QString category; // no filter when empty
        QString brand; // no filter when empty
        NameMatch match = NameMatch::Contains;
    };

    explicit GoodsSearch(const Database &db) : m_db(db) { }

    static bool hasSearch(const QString &salesMode);
    // The title of the column holding the code to hand back ("" for no search).
    static QString codeColumn(const QString &salesMode);

    // Every category and brand name, in table order.
    QStringList categories() const;
    QStringList brands() const;

    // Runs the mode's query with the filters that apply; every value is bound.
    // A mode without a search shows nothing.
    void run(PagedQueryModel &model, const QString &salesMode, const Filter &filter) const;

    // The hang tags of the codes the mode's search hands back (catalogue codes
    // or stock barcodes), one copy each, in the order given; a code no longer
    // there is left out.
    QList<TagProduct> tagProducts(const QString &salesMode, const QStringList &codes) const;

private:
    QStringList names(const QString &sql, const QString &column) const;

    const Database &m_db;
};

} // namespace vxr
