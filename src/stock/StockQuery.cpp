/*
 * Builds a style's colour-by-size table of pieces on hand from a single joined query. Each barcode
 * row feeds two ordered maps that fix the row and column order. A second pass then drops each
 * barcode's pieces into its cell and adds them to the row, column and grand totals.
 */
#include "StockQuery.h"

#include "data/Database.h"
#include "data/Query.h"

#include <QMap>

namespace vxr {

StockGrid StockQuery::grid(qint64 styleId) const
{
    // One read: the style's barcodes with their colour, size, the lists' order
    // and the pieces on hand.
    Query q(m_db,
            QStringLiteral(
                    "SELECT t.Pro_TiaoColorID AS c, t.Pro_TiaoSizeID AS z, "
                    "COALESCE(cl.ColorName, '') AS cn, COALESCE(sl.SizeName, '') AS zn, "
                    "COALESCE(co.ColorOrder, t.Pro_TiaoColorID) AS co, "
                    "COALESCE(so.SizeOrder, t.Pro_TiaoSizeID) AS zo, COALESCE(s.OnHand, 0) AS n "
                    "FROM Pro_Tiao t LEFT JOIN VxrStock s ON s.Pro_TiaoID = t.Pro_TiaoID "
                    "LEFT JOIN SL_Color cl ON cl.ColorID = t.Pro_TiaoColorID "
                    "LEFT JOIN VxrColor co ON co.ColorID = t.Pro_TiaoColorID "
                    "LEFT JOIN SL_Size sl ON sl.SizeID = t.Pro_TiaoSizeID "
                    "LEFT JOIN VxrSize so ON so.SizeID = t.Pro_TiaoSizeID "
                    "WHERE t.Pro_KuanID = :style"));
    q.bind(QStringLiteral(":style"), styleId).exec();
    // Rows are buffered because a cell's row and column positions are known only once every colour
    // and size of the style has been seen.
    struct Cell
    {
        qint64 colour, size, pieces;
    };
    QList<Cell> found;
    // Keyed by (order, id) so iteration runs in list order, with the id breaking ties and repeats
    // of one colour collapsing to one entry; e.g. colour 9 at order 1 becomes row 0 and colour 7
    // at order 2 becomes row 1.
    QMap<std::pair<qint64, qint64>, std::pair<qint64, QString>> colours,
            sizes; // (order, id) -> name
    while (q.next()) {
        const qint64 c = q.integer(QStringLiteral("c"));
        const qint64 z = q.integer(QStringLiteral("z"));
        colours.insert({ q.integer(QStringLiteral("co")), c }, { c, q.text(QStringLiteral("cn")) });
        sizes.insert({ q.integer(QStringLiteral("zo")), z }, { z, q.text(QStringLiteral("zn")) });
        found.append({ c, z, q.integer(QStringLiteral("n")) });
    }
    StockGrid grid;
    QList<qint64> colourIds, sizeIds;
    for (const auto &[id, name] : colours) {
        colourIds << id;
        grid.colours << name;
    }
    for (const auto &[id, name] : sizes) {
        sizeIds << id;
        grid.sizes << name;
    }
    grid.cells = QList<QList<std::optional<qint64>>>(colourIds.size(),
                                                     QList<std::optional<qint64>>(sizeIds.size()));
    grid.colourTotals = QList<qint64>(colourIds.size(), 0);
    grid.sizeTotals = QList<qint64>(sizeIds.size(), 0);
    for (const Cell &cell : std::as_const(found)) {
        const qsizetype r = colourIds.indexOf(cell.colour);
        const qsizetype c = sizeIds.indexOf(cell.size);
        // A cell stays empty only without a barcode; a barcode with no stock row counts 0 and so
        // shows 0, and two barcodes of one colour and size add up in one cell.
        grid.cells[r][c] = grid.cells[r][c].value_or(0) + cell.pieces;
        grid.colourTotals[r] += cell.pieces;
        grid.sizeTotals[c] += cell.pieces;
        grid.total += cell.pieces;
    }
    return grid;
}

} // namespace vxr
