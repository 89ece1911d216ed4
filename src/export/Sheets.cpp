/*
 * Builds the ExportSheet for three lists. Sales statistics and members read from a window's grid,
 * with a kind for each column. The stored-value report reads its own SQL over User_Ledger for a
 * date range. Each notes function runs only when ExportTask calls it, on the export's snapshot
 * connection, after the rows have been read. Its totals therefore come from the same moment as the
 * rows.
 */
#include "Sheets.h"

#include "admin/Statistics.h"
#include "data/Database.h"
#include "data/Money.h"
#include "ledger/LiabilityReport.h"

#include <QDateTime>

namespace vxr {

namespace {

// A total as the window shows it (plain text, empty for a sum over no lines)
// back to the number it is.
QVariant totalValue(const QString &text)
{
    // An empty total becomes a null value, which cellValue writes as an empty cell rather than a
    // zero.
    if (text.isEmpty())
        return {};
    // Passing through Money gives the exact text that cellValue reads back as a number.
    return Money::parseOrRefuse(text).toText();
}

} // namespace

ExportSheet salesStatisticsSheet(const PagedQueryModel &lines, const QDate &from, const QDate &to)
{
    // 序号 卡号 产品名 销售价 数量 金额 积分 时间
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("销售统计");
    // The eight kinds follow the grid's columns in the order listed above.
    sheet.rows = TableSource::ofGrid(
            lines,
            { K::Whole, K::Text, K::Text, K::Money, K::Whole, K::Money, K::Whole, K::DateTime });
    // The dates are captured by value. The totals are worked out later with the database that the
    // export passes in, not with one held at build time.
    sheet.notes = [from, to](const Database &db) {
        const SalesTotals totals = Statistics(db).totals(from, to);
        return QList<ExportNote> {
            { QStringLiteral("从："), from, K::Date },
            { QStringLiteral("到："), to, K::Date },
            { QStringLiteral("总金额："), totalValue(totals.amount), K::Money },
            { QStringLiteral("总积分："), totalValue(totals.points), K::Whole },
            { QStringLiteral("总次数："), totalValue(totals.sales), K::Whole },
            { QStringLiteral("总件数："), totalValue(totals.pieces), K::Whole },
        };
    };
    return sheet;
}

ExportSheet storedValueSheet(const Database &db, const QDate &from, const QDate &to)
{
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("储值报表");
    // The range is half-open: it runs from midnight on from to midnight on the day after to. With
    // from equal to to, exactly that one day is read.
    const QString sql = QStringLiteral(
            "select LedgerID as 序号, LedgerDate as 时间, UserCard as 卡号, Kind as 类别, "
            "ChuZhiChange as 储值变动, ChuZhiAfter as 储值余额, JifenChange as 积分变动, "
            "JifenAfter as 积分余额, SaleID as 消费序号, AdminName as 操作员, Memo as 备注 "
            "from User_Ledger where LedgerDate >= :from and LedgerDate < :to order by LedgerID");
    // The bound times are formatted by the dialect of the db given here.
    sheet.rows = TableSource(
            sql,
            { { QStringLiteral(":from"), db.dialect().dateTime(QDateTime(from, QTime(0, 0))) },
              { QStringLiteral(":to"),
                db.dialect().dateTime(QDateTime(to.addDays(1), QTime(0, 0))) } },
            { K::Whole, K::DateTime, K::Text, K::Text, K::Money, K::Money, K::Whole, K::Whole,
              K::Whole, K::Text, K::Text });
    sheet.notes = [from, to](const Database &snapshot) {
        const LiabilityReport report(snapshot);
        const Liability l = report.liability(from, to);
        // Amounts go in as exact text, which cellValue reads back as a Money or Whole number.
        const auto value = [](Money amount) { return QVariant(amount.toText()); };
        return QList<ExportNote> {
            { QStringLiteral("从："), from, K::Date },
            { QStringLiteral("到："), to, K::Date },
            { QStringLiteral("期初储值："), value(l.storedValueAtStart), K::Money },
            { QStringLiteral("充值："), value(l.storedValue.topUps), K::Money },
            { QStringLiteral("储值卡消费："), value(l.storedValue.sales), K::Money },
            { QStringLiteral("退货退回："), value(l.storedValue.returns), K::Money },
            { QStringLiteral("销户核销："), value(l.storedValue.writeOffs), K::Money },
            { QStringLiteral("期初及其他："), value(l.storedValue.other), K::Money },
            { QStringLiteral("期末储值："), value(l.storedValueAtEnd()), K::Money },
            { QStringLiteral("期初积分："), value(l.pointsAtStart), K::Whole },
            { QStringLiteral("消费积分："), value(l.points.sales), K::Whole },
            { QStringLiteral("兑分："), value(l.points.redemptions), K::Whole },
            { QStringLiteral("退货扣回："), value(l.points.returns), K::Whole },
            { QStringLiteral("积分核销："), value(l.points.writeOffs), K::Whole },
            { QStringLiteral("期初及其他积分："), value(l.points.other), K::Whole },
            { QStringLiteral("期末积分："), value(l.pointsAtEnd()), K::Whole },
            { QStringLiteral("余额与明细不符的会员："), qint64(report.mismatches().size()),
              K::Whole },
        };
    };
    return sheet;
}

ExportSheet memberListSheet(const PagedQueryModel &list)
{
    // 序号 卡号 姓名 性别 积分 消费金额 储值金额 出生日期 职业 文化程度 爱好颜色 码号 腰围 电话
    // 手机 时间
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("会员");
    // The sixteen kinds match the sixteen grid columns in the order listed above.
    sheet.rows = TableSource::ofGrid(list,
                                     { K::Whole, K::Text, K::Text, K::Text, K::Whole, K::Money,
                                       K::Money, K::Date, K::Text, K::Text, K::Text, K::Text,
                                       K::Text, K::Text, K::Text, K::DateTime });
    return sheet;
}

} // namespace vxr
