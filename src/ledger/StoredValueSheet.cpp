#include "StoredValueSheet.h"

#include "LiabilityReport.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Money.h"
#include "export/TableSource.h"

#include <QDateTime>

namespace vxr {

ExportSheet storedValueSheet(const Database &db, const QDate &from, const QDate &to)
{
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("储值报表");
    const QString sql = QStringLiteral(
            "select LedgerID as 序号, LedgerDate as 时间, UserCard as 卡号, Kind as 类别, "
            "ChuZhiChange as 储值变动, ChuZhiAfter as 储值余额, JifenChange as 积分变动, "
            "JifenAfter as 积分余额, SaleID as 消费序号, AdminName as 操作员, Memo as 备注 "
            "from User_Ledger where LedgerDate >= :from and LedgerDate < :to order by LedgerID");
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

} // namespace vxr
