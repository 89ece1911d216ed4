#include "ShopFixture.h"

#include "data/Query.h"

namespace vxr::test {

ShopFixture::ShopFixture(Shop shop, QDateTime now) : clock(std::move(now))
{
    if (shop == Shop::Sample)
        t.addDemo();
    loadShopSettings(t.db(), settings);
    login.MyAdminName = QStringLiteral("admin");
    login.MyAdminID = QStringLiteral("1");
    login.MyAdminGroup = QStringLiteral("99");
    login.MyDianMianID = QStringLiteral("0");
    // Signed in as sign-in does it: the trail names the operator and the till.
    t.db().setActor(Actor { 1, login.MyAdminName, QStringLiteral("till-1"), &clock });
}

qint64 ShopFixture::number(const QString &sql)
{
    Query q(t.db(), sql);
    q.exec();
    return q.next() ? q.integer(QStringLiteral("n")) : -1;
}

} // namespace vxr::test
