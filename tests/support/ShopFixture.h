#pragma once

#include "MessageRecorder.h"
#include "TestDatabase.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/LoginContext.h"
#include "data/ShopSettings.h"

namespace vxr::test {

// What a window or service needs to run, without the whole program: a fresh
// database (the sample shop unless asked otherwise), its settings loaded, an
// administrator signed in at a till of every store, recorded messages and a
// clock that stands still.
struct ShopFixture
{
    enum class Shop { Sample, Empty };

    explicit ShopFixture(Shop shop = Shop::Sample,
                         QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(10, 0)));

    TestDatabase t;
    ShopSettings settings;
    LoginContext login;
    MessageRecorder messages;
    FixedClock clock;
    AppContext ctx { t.db(), settings, login, messages, clock };

    Database &db() { return t.db(); }
    // A whole number from a query whose single column is called n (-1 when no row).
    qint64 number(const QString &sql);
};

} // namespace vxr::test
