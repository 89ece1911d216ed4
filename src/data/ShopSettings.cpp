/*
 * Fills a ShopSettings from the DataSeting row with the lowest SetingID. It also reads that row's
 * SaoMaYes text on its own, so that one value can be read afresh without loading the rest.
 */
#include "ShopSettings.h"

#include "Query.h"

namespace vxr {

bool loadShopSettings(const Database &db, ShopSettings &settings)
{
    Query q(db, QStringLiteral("select * from DataSeting order by SetingID"));
    q.exec();
    // With no row, returns before any field is assigned, so settings keeps whatever it held.
    if (!q.next())
        return false;
    // Reads a column as an integer and narrows it to int for the integer fields.
    auto whole = [&q](const char *field) { return int(q.integer(QLatin1String(field))); };
    settings.CashSeting = whole("CashSeting");
    settings.JifenSeting = whole("JifenSeting");
    settings.JifenModiYesOrNo = whole("JifenModiYesOrNo");
    settings.JinEModiYesOrNo = whole("JinEModiYesOrNo");
    settings.PrintYesOrNo = whole("PrintYesOrNo");
    settings.PrintBig = whole("PrintBig");
    settings.Biaoti = q.text(QStringLiteral("Biaoti"));
    settings.piaowei1 = q.text(QStringLiteral("piaowei1"));
    settings.piaowei2 = q.text(QStringLiteral("piaowei2"));
    settings.piaowei3 = q.text(QStringLiteral("piaowei3"));
    settings.piaowei4 = q.text(QStringLiteral("piaowei4"));
    settings.piaowei5 = q.text(QStringLiteral("piaowei5"));
    settings.SaoMaYes = q.text(QStringLiteral("SaoMaYes"));
    return true;
}

QString readSalesMode(const Database &db)
{
    Query q(db, QStringLiteral("select SaoMaYes from DataSeting order by SetingID"));
    q.exec();
    return q.next() ? q.text(QStringLiteral("SaoMaYes")) : QString();
}

} // namespace vxr
