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

void refuseIf(bool failed, const char16_t *message, ItemField field)
{
    if (failed)
        throw ItemRefusal(QString::fromUtf16(message), field);
}

} // namespace

NewOrderLine checkItem(const ItemEntry &e, BrandSource brandSource, int adminId)
{
    refuseIf(e.memberCard.isEmpty(), u"请先刷卡！", ItemField::MemberCard);
    refuseIf(e.brand.isEmpty(),
             brandSource == BrandSource::Scanned ? u"请先扫码！" : u"请选择品牌！",
             ItemField::Brand);
    refuseIf(e.category.isEmpty(), u"请选择分类！", ItemField::Category);
    refuseIf(e.assistant.isEmpty(), u"请选择导购！", ItemField::Assistant);
    refuseIf(e.store.isEmpty(), u"请选择店名！", ItemField::Store);
    refuseIf(e.productName.isEmpty(), u"产品不能为空！", ItemField::ProductName);
    refuseIf(e.listPrice.isEmpty(), u"价格不能为空！", ItemField::ListPrice);
    refuseIf(!isNumericText(e.listPrice), u"价格只能为数字!", ItemField::ListPrice);
    refuseIf(e.salePrice.isEmpty(), u"打折价不能为空！", ItemField::SalePrice);
    refuseIf(!isNumericText(e.salePrice), u"打折价只能为数字!", ItemField::SalePrice);
    const Money listPrice = amountOf(e.listPrice);
    const Money salePrice = amountOf(e.salePrice);
    refuseIf(listPrice < salePrice, u"打折价不能大于价格!", ItemField::SalePrice);
    refuseIf(e.points.isEmpty(), u"积分不能为空！", ItemField::Points);
    refuseIf(!isNumericText(e.points), u"积分只能为数字!", ItemField::Points);
    refuseIf(e.quantity.isEmpty(), u"数量不能为空！", ItemField::Quantity);
    bool ok = false;
    const qint64 quantity = e.quantity.toLongLong(&ok);
    refuseIf(!isDigitsText(e.quantity) || !ok || quantity == 0, u"数量只能为正整数!",
             ItemField::Quantity);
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
    line.quantity = quantity;
    line.memo = e.memo;
    return line;
}

Money salePriceOf(const QString &listPrice, const QString &discount)
{
    const Money factor = Money::parseOrRefuse(discount.trimmed());
    return Money::parseOrRefuse(listPrice.trimmed()).times(factor);
}

QString pointsTextOf(const QString &salePrice, int pointsRate)
{
    return QString::number(pointsPerUnit(Money::parseOrRefuse(salePrice.trimmed()), pointsRate));
}

} // namespace vxr
