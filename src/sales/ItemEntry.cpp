/*
 * Checks the texts of one item entry in a fixed order and turns them into the NewOrderLine the
 * order book writes. checkItem goes through the fields from top to bottom, and each refuseIf
 * raises LineRefusal with the field to focus, so only the first failure is reported. Amounts are
 * parsed only after their emptiness and numeric checks have passed. pointsTextOf gives the entry
 * window the points text for a sale price and a rate.
 */
#include "ItemEntry.h"

#include "data/InputChecks.h"

namespace vxr {

namespace {

// A text that passed the numeric check but is no amount stops the handler where
// it is, the focus included.
Money amountOf(const QString &text)
{
    return Money::parseOrRefuse(text.trimmed());
}

// Throws only when failed is true; field names the control the window moves the focus to.
void refuseIf(bool failed, const char16_t *message, LineField field)
{
    if (failed)
        throw LineRefusal(QString::fromUtf16(message), field);
}

} // namespace

NewOrderLine checkItem(const ItemEntry &e, BrandSource brandSource, int adminId)
{
    refuseIf(e.memberCard.isEmpty(), u"请先刷卡！", LineField::MemberCard);
    // The brand message depends on where the brand comes from: a scan prompt for the scanning
    // window, a choice prompt for the manual one.
    refuseIf(e.brand.isEmpty(),
             brandSource == BrandSource::Scanned ? u"请先扫码！" : u"请选择品牌！",
             LineField::Brand);
    refuseIf(e.category.isEmpty(), u"请选择分类！", LineField::Category);
    refuseIf(e.assistant.isEmpty(), u"请选择导购！", LineField::Assistant);
    refuseIf(e.store.isEmpty(), u"请选择店名！", LineField::Store);
    refuseIf(e.productName.isEmpty(), u"产品不能为空！", LineField::ProductName);
    refuseIf(e.listPrice.isEmpty(), u"价格不能为空！", LineField::ListPrice);
    refuseIf(!isNumericText(e.listPrice), u"价格只能为数字!", LineField::ListPrice);
    refuseIf(e.salePrice.isEmpty(), u"打折价不能为空！", LineField::SalePrice);
    refuseIf(!isNumericText(e.salePrice), u"打折价只能为数字!", LineField::SalePrice);
    // Both prices are parsed only after all four price checks have passed, so the comparison below
    // always sees parsed amounts.
    const Money listPrice = amountOf(e.listPrice);
    const Money salePrice = amountOf(e.salePrice);
    // Equal prices pass. For example, list 100 with sale 120 is refused at the sale price field,
    // while list 100 with sale 100 passes.
    refuseIf(listPrice < salePrice, u"打折价不能大于价格!", LineField::SalePrice);
    refuseIf(e.points.isEmpty(), u"积分不能为空！", LineField::Points);
    refuseIf(!isNumericText(e.points), u"积分只能为数字!", LineField::Points);
    refuseIf(e.quantity.isEmpty(), u"数量不能为空！", LineField::Quantity);
    // An empty text is refused just above with its own message, so this check covers every other
    // form wholeQuantity rejects.
    const std::optional<qint64> quantity = wholeQuantity(e.quantity);
    refuseIf(!quantity, u"数量只能为正整数!", LineField::Quantity);
    // Points are parsed after the quantity check, so a bad quantity is reported before a points
    // text that fails to parse.
    const Money points = amountOf(e.points);

    NewOrderLine line;
    line.memberCard = e.memberCard;
    line.storeName = e.store;
    line.brandName = e.brand;
    line.categoryName = e.category;
    line.assistantName = e.assistant;
    line.adminId = adminId;
    line.productName = e.productName;
    line.listPrice = listPrice;
    line.salePrice = salePrice;
    line.points = points;
    // The optional holds a value here, because an empty one threw above.
    line.quantity = *quantity;
    line.memo = e.memo;
    return line;
}

QString pointsTextOf(const QString &salePrice, int pointsRate)
{
    // The price is trimmed and parsed, pointsAt applies the rate, and the result is truncated to a
    // whole number before it becomes text.
    return QString::number(
            pointsAt(Money::parseOrRefuse(salePrice.trimmed()), pointsRate).truncated());
}

} // namespace vxr
