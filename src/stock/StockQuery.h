#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vxr {

class Database;

// A style's pieces on hand: rows the colours, columns the sizes it has barcodes
// for, each in its list's order; a cell of no barcode is empty.
struct StockGrid
{
    QStringList colours, sizes;
    QList<QList<std::optional<qint64>>> cells; // [colour][size]
    QList<qint64> colourTotals, sizeTotals;
    qint64 total = 0;
};

// What the shop has, read from the stock per barcode.
class StockQuery
{
public:
    explicit StockQuery(const Database &db) : m_db(db) { }

    StockGrid grid(qint64 styleId) const;

private:
    const Database &m_db;
};

} // namespace vxr
