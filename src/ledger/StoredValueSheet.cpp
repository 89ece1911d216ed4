#include "StoredValueSheet.h"

#include "LiabilityReport.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/MemberBalances.h"
#include "data/Money.h"
#include "export/TableSource.h"

#include <QDateTime>

namespace vxr {

// Builds the export of the liability report: the ledger rows of the range as the sheet's rows, and
// its totals as notes. The notes are a lambda that captures only the two dates and receives its
// Database when the export calls it, so the rows and the totals can be read from whatever database
// the caller passes in. Its figures all come from LiabilityReport, the same class the report
// window uses.
ExportSheet storedValueSheet(const Database &db, const QDate &from, const QDate &to)
{
    using K = ColumnKind;
    ExportSheet sheet;
    sheet.name = QStringLiteral("储值报表");
    // A top-up's tender is its tender row's; one from before the rows was paid
    // in cash.
    const QString sql = QStringLiteral(
            "select l.LedgerID as 序号, l.LedgerDate as 时间, l.UserCard as 卡号, l.Kind as 类别, "
            "l.ChuZhiChange as 储值变动, l.ChuZhiAfter as 储值余额, l.JifenChange as 积分变动, "
            "l.JifenAfter as 积分余额, l.SaleID as 消费序号, "
            "case when l.Kind = :topUp then COALESCE(t.PayTypeName, (select c.PayTypeName from "
            "SL_PayType c where c.PayTypeKind = :cash order by c.PayTypeID LIMIT 1)) else '' end "
            "as 支付方式, COALESCE(p.PayRef, '') as 参考号, "
            "l.AdminName as 操作员, l.Memo as 备注 "
            "from User_Ledger l left join S_PayDetail p on p.LedgerID = l.LedgerID and p.Kind = "
            ":topUp left join SL_PayType t on t.PayTypeID = p.PayTypeID "
            "where l.LedgerDate >= :from and l.LedgerDate < :to order by l.LedgerID");
    // :to is midnight of the day after to, so the last day counts in full. The thirteen column
    // kinds pair, in order, with the thirteen columns of the select, so a column added to the
    // query needs its kind at the same position.
    sheet.rows = TableSource(
            sql,
            { { QStringLiteral(":from"), db.dialect().dateTime(QDateTime(from, QTime(0, 0))) },
              { QStringLiteral(":to"),
                db.dialect().dateTime(QDateTime(to.addDays(1), QTime(0, 0))) },
              { QStringLiteral(":topUp"), ledger::TopUp },
              { QStringLiteral(":cash"), int(TenderKind::Cash) } },
            { K::Whole, K::DateTime, K::Text, K::Text, K::Money, K::Money, K::Whole, K::Whole,
              K::Whole, K::Text, K::Text, K::Text, K::Text });
    // Nothing in this lambda reads db; only the snapshot it is given is used.
    sheet.notes = [from, to](const Database &snapshot) {
        const LiabilityReport report(snapshot);
        const Liability l = report.liability(from, to);
        // Every amount note is written as Money's text, whether it is listed as money or as a
        // whole number.
        const auto value = [](Money amount) { return QVariant(amount.toText()); };
        // The stored value lines go start, changes, end, and the points lines do the same; each
        // end value is its start plus the total of its sums.
        QList<ExportNote> notes {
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
        // One more note for each tender that took top-ups, after the fixed ones and in the order
        // of topUpsByTender.
        for (const TenderAmount &t : l.topUpsByTender)
            notes.append({ QStringLiteral("充值（%1）：").arg(t.tender.name), value(t.amount),
                           K::Money });
        return notes;
    };
    return sheet;
}

} // namespace vxr
