#include "StatisticsSheet.h"

#include "Statistics.h"
#include "data/Money.h"
#include "export/TableSource.h"

namespace vxr {

namespace {

// A total as the window shows it (plain text, empty for a sum over no lines)
// back to the number it is.
QVariant totalValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    return Money::parseOrRefuse(text).toText();
}

} // namespace

ExportSheet salesStatisticsSheet(const PagedQueryModel &lines, const QDate &from, const QDate &to)
{
    // 序号 卡号 产品名 销售价 数量 金额 积分 时间
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("销售统计");
    sheet.rows = TableSource::ofGrid(
            lines,
            { K::Whole, K::Text, K::Text, K::Money, K::Whole, K::Money, K::Whole, K::DateTime });
    sheet.notes = [from, to](const Database &db) {
        const Statistics statistics(db);
        const SalesTotals totals = statistics.totals(from, to);
        QList<ExportNote> notes {
            { QStringLiteral("从："), from, K::Date },
            { QStringLiteral("到："), to, K::Date },
            { QStringLiteral("总金额："), totalValue(totals.amount), K::Money },
            { QStringLiteral("总积分："), totalValue(totals.points), K::Whole },
            { QStringLiteral("总次数："), totalValue(totals.sales), K::Whole },
            { QStringLiteral("总件数："), totalValue(totals.pieces), K::Whole },
        };
        // How the range's sales were paid, and what returns paid back, by tender.
        for (const TenderTakings &t : statistics.takingsByTender(from, to)) {
            notes.append({ t.tender.name + QStringLiteral("收款："), t.sales.toText(), K::Money });
            if (!t.refunds.isZero())
                notes.append(
                        { t.tender.name + QStringLiteral("退款："), t.refunds.toText(), K::Money });
        }
        return notes;
    };
    return sheet;
}

} // namespace vxr
