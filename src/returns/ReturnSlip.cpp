/*
 * Builds the printable slip of one posted return from the database. It reads the return's S_Return
 * row together with its member's card and points, then lays out the header, the serial and return
 * numbers, two rows for each returned line and the totals. Each row goes at the y handed out by
 * the local next(), which then moves down by LineStep. Line codes come from the sale's own lines
 * through SaleRecords, so they match the sale's receipt. Amounts are stored positive and printed
 * negated.
 */
#include "ReturnSlip.h"

#include "data/Database.h"
#include "data/NumberText.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/ShopSettings.h"
#include "till/SaleRecords.h"

#include <QMap>

namespace vxr {

namespace {

// The rule drawn between the slip's identifying rows and the column heading.
const QString kReturnRule =
        QStringLiteral("- - - - - - - - - - -  退 货 单  - - - - - - - - - - - -");

// Spaces used as fixed gaps between the columns of a slip row.
QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

} // namespace

ReceiptLayout returnSlip(const Database &db, const ShopSettings &settings, qint64 returnId,
                         const QDateTime &printedAt, bool wide)
{
    Query ret(db,
              QStringLiteral("select r.SaleID, r.UserID, r.AdminID, r.PriceAll, r.CardRefund, "
                             "r.CashRefund, r.JifenAll, u.User_Card, u.User_Num from S_Return r "
                             "left join User_Info u on u.User_ID = r.UserID where r.ReturnID = "
                             ":id"));
    ret.bind(QStringLiteral(":id"), returnId).exec();
    // The left join still gives a row for a return without a member. No row at all means the ID is
    // unknown, and that is refused rather than printed as an empty slip.
    if (!ret.next())
        throw Refusal(QStringLiteral("没有找到这张退货单。"));
    // Refunds, points and line totals are stored as positive amounts; the slip prints their
    // negation, so a stored 12.5 prints as the general text of -12.5.
    const auto negative = [](Money amount) { return (-amount).toGeneralText(); };

    ReceiptLayout layout(wide);
    int y = layout.header(settings.Biaoti);
    // Hands out the current y, then moves it down by the given count of line steps. With y at 100
    // and LineStep s, next() returns 100 and leaves y at 100 + s; next(2) also leaves a blank line
    // after its row.
    const auto next = [&y](int lines = 1) {
        const int at = y;
        y += lines * ReceiptLayout::LineStep;
        return at;
    };
    // The same "2008" prefix plus eight-digit sale number that SaleReturns::saleIdOf reads back,
    // so the printed serial can be typed or scanned on the return form.
    layout.narrow(next(),
                  QStringLiteral("流水号：2008") + add0(8, ret.integer(QStringLiteral("SaleID"))));
    layout.narrow(next(), QStringLiteral("退货单号：") + add0(8, returnId));
    layout.narrow(next(),
                  QStringLiteral("会员卡：") + ret.text(QStringLiteral("User_Card")) + blanks(8)
                          + QStringLiteral("收银员：")
                          + add0(3, ret.integer(QStringLiteral("AdminID"))));
    layout.narrow(next(), kReturnRule);
    layout.narrow(next(), ReceiptLayout::ColumnHeading);

    // The line's code as the sale's receipt prints it (category, then the sale
    // line's number), so the slip can be matched with the receipt.
    QMap<qint64, QString> itemCodes;
    // The return's detail rows carry the SaleDetailID but not the code, so the codes are looked up
    // by that ID.
    for (const SaleLine &line : SaleRecords(db).read(ret.integer(QStringLiteral("SaleID"))).lines)
        itemCodes.insert(line.saleDetailId, line.itemCode);
    Query items(db,
                QStringLiteral("select ProName, ProSalePrice, ProShuliang, SaleDetailID from "
                               "S_ReturnDetail where ReturnID = :id order by ReturnDetailID"));
    items.bind(QStringLiteral(":id"), returnId).exec();
    while (items.next()) {
        layout.narrow(next(), items.text(QStringLiteral("ProName")));
        const Money price = items.money(QStringLiteral("ProSalePrice"));
        const qint64 quantity = items.integer(QStringLiteral("ProShuliang"));
        const qint64 saleLine = items.integer(QStringLiteral("SaleDetailID"));
        // When the sale line's code is not found, its SaleDetailID in eight digits is printed
        // instead. The quantity and the line total are negated, e.g. 2 pieces at 5 print as -2 and
        // -10.
        layout.narrow(next(),
                      itemCodes.value(saleLine, add0(8, saleLine)) + blanks(7)
                              + addKongge(5, QString::number(-quantity)) + blanks(4)
                              + addKongge(12, price.toGeneralText()) + blanks(5)
                              + addKongge(12, negative(price.times(quantity))));
    }
    layout.narrow(next(), ReceiptLayout::DashedRule);
    layout.narrow(
            next(),
            QStringLiteral("总价格")
                    + addKongge(50,
                                QStringLiteral("RMB ")
                                        + (-ret.money(QStringLiteral("PriceAll"))).toFixed2()));
    layout.narrow(next(),
                  QStringLiteral("退储值卡")
                          + addKongge(45, negative(ret.money(QStringLiteral("CardRefund")))));
    layout.narrow(next(),
                  QStringLiteral("退现金")
                          + addKongge(49, negative(ret.money(QStringLiteral("CashRefund")))));
    layout.narrow(next(),
                  QStringLiteral("积分")
                          + addKongge(53, negative(ret.money(QStringLiteral("JifenAll")))));
    // User_Num is null when the return has no member (the left join finds no User_Info row), so a
    // walk-in's slip has no points total.
    if (!ret.value(QStringLiteral("User_Num")).isNull())
        layout.narrow(next(2),
                      QStringLiteral("总积分")
                              + addKongge(50, ret.text(QStringLiteral("User_Num"))));
    // The footer starts at the y after the last row, however many lines were printed.
    layout.closing(y, printedAt);
    return layout;
}

} // namespace vxr
