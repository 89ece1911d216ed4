// Backups of the shop database on either engine: taken while a till sells,
// proven, rotated, listed and restored, and readable by their owner only.

#include "AuditRows.h"
#include "BackupFixture.h"
#include "FileModes.h"
#include "TestMoney.h"
#include "backup/BackupError.h"
#include "backup/DailyBackup.h"
#include "backup/FileBackup.h"
#include "backup/ServerBackup.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "sales/OrderBook.h"
#include "sales/SalePosting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace vxr;
using namespace vxr::test;

namespace {

// The backup a service is making: the newest file of its folder that has no
// verification record yet.
QString beingMade(const BackupFolder &folder)
{
    // Names start with a timestamp, so reverse name order is newest first. The first name without
    // a record beside it is the copy in progress. Returns an empty string when every file has a
    // record.
    const QDir dir(folder.path());
    for (const QString &name : dir.entryList({ QStringLiteral("*") + folder.extension() },
                                             QDir::Files, QDir::Name | QDir::Reversed)) {
        const QString path = dir.filePath(name);
        if (!QFile::exists(BackupRecord::pathFor(path)))
            return path;
    }
    return {};
}

// A progress report that acts on the copy once it is complete (90 %), before it
// is verified.
BackupService::Progress beforeVerification(const BackupService &service,
                                           std::function<void(const QString &path)> act)
{
    // Acts only on a report of exactly 90. If the service never reports 90, `act` never runs.
    return [folder = service.folder(), act = std::move(act)](int percent) {
        if (percent == 90)
            act(beingMade(folder));
    };
}

const QString kCard = QStringLiteral("8003");

// The member of card 8003 with 100 000 of stored value, no points and no spending.
qint64 memberWithStoredValue(TestDatabase &t)
{
    // Sets stored value to 100000 and points and spending to 0. The checks in checkSalesAgree can
    // then be written as pure multiples of the sale count.
    Query(t.db(),
          QStringLiteral("UPDATE User_Info SET User_ChuZhi = :v, User_Num = 0, User_MoneyAll = 0 "
                         "WHERE User_Card = :card"))
            .bindMoney(QStringLiteral(":v"), money("100000"))
            .bind(QStringLiteral(":card"), kCard)
            .exec();
    Query q(t.db(), QStringLiteral("SELECT User_ID FROM User_Info WHERE User_Card = :card"));
    q.bind(QStringLiteral(":card"), kCard).exec();
    q.next();
    return q.integer(QStringLiteral("User_ID"));
}

// One sale at a till: 10 × 1 at 1 point and 5.5 × 2 at none, 21 in all and 1
// point, paid from the card.
void sellOnce(const Database &db, qint64 member, const SalePosting &posting)
{
    const OrderBook book(db);
    QList<qint64> lines;
    // The two lines are 10 × 1 and 5.5 × 2, which is 10 + 11 = 21 in all. Only the first line
    // carries a point, so the sale earns 1 point.
    for (const auto &[price, quantity, points] :
         { std::tuple { "10", 1, "1" }, std::tuple { "5.5", 2, "0" } }) {
        NewOrderLine line;
        line.memberCard = kCard;
        line.storeName = QStringLiteral("东门分店");
        line.brandName = QStringLiteral("森林人");
        line.categoryName = QStringLiteral("裤子");
        line.assistantName = QStringLiteral("小李");
        line.adminId = 1;
        line.productName = QStringLiteral("货品");
        line.listPrice = money(price);
        line.salePrice = money(price);
        line.quantity = quantity;
        line.points = money(points);
        lines << book.addLine(line);
    }
    PaymentRequest p;
    p.memberId = member;
    p.storeId = 2;
    p.enteredCard = kCard;
    p.orderIds = lines;
    p.amountDue = money("21");
    p.points = money("1");
    p.storedValue = money("100000");
    p.cardAmount = money("21");
    posting.post(p, 1);
}

// Every sale has its two lines and is the sum of them, and the member's stored
// value, spending and points are those of the sales. Returns the number of sales.
qint64 checkSalesAgree(const Database &db, qint64 member)
{
    const qint64 sales = number(db, QStringLiteral("SELECT COUNT(*) AS n FROM S_Sale"));
    // Runs inside a lambda because QCOMPARE returns from the enclosing function on failure. The
    // lambda keeps that return local, so the count is still returned. Callers check
    // QTest::currentTestFailed for the failure.
    [&] {
        QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM S_SaleDetail")), 2 * sales);
        QCOMPARE(number(db,
                        QStringLiteral("SELECT COUNT(*) AS n FROM S_Sale s WHERE (SELECT COUNT(*) "
                                       "FROM S_SaleDetail d WHERE d.SaleID = s.SaleID) <> 2")),
                 0);
        QCOMPARE(number(db,
                        QStringLiteral("SELECT COUNT(*) AS n FROM S_Sale s WHERE s.PriceAll <> "
                                       "(SELECT SUM(d.ProSalePrice * d.ProShuliang) FROM "
                                       "S_SaleDetail d WHERE d.SaleID = s.SaleID)")),
                 0);
        Query q(db,
                QStringLiteral("SELECT User_ChuZhi, User_MoneyAll, User_Num FROM User_Info "
                               "WHERE User_ID = :id"));
        q.bind(QStringLiteral(":id"), member).exec();
        QVERIFY(q.next());
        // With 3 sales: stored value is 100000 − 63 = 99937, spending is 63 and points are 3.
        QCOMPARE(q.money(QStringLiteral("User_ChuZhi")),
                 money("100000") - money("21").times(sales));
        QCOMPARE(q.money(QStringLiteral("User_MoneyAll")), money("21").times(sales));
        QCOMPARE(q.money(QStringLiteral("User_Num")), money("1").times(sales));
    }();
    return sales;
}

QString extension(const BackupShop &shop)
{
    return shop.isFileKind() ? QStringLiteral(".vxr") : QStringLiteral(".dump");
}

// The backup name of a moment of 2026-03, as the folder names it.
QString nameOf(const BackupShop &shop, const char *stamp)
{
    // For example, stamp "20260314-100000" on the file kind gives
    // "VXR_Member-20260314-100000.vxr".
    return QStringLiteral("VXR_Member-%1%2").arg(QLatin1String(stamp), extension(shop));
}

QStringList namesOf(const QList<BackupEntry> &entries)
{
    QStringList names;
    for (const BackupEntry &entry : entries)
        names << entry.fileName + QLatin1Char('=') + entry.statusText();
    return names;
}

enum class Damage { FirstBytes, MiddleBlock, LastBlock, CutShort, OlderBackup };

void damage(const QString &path, Damage how, const QString &olderBackup)
{
    const qint64 size = QFileInfo(path).size();
    switch (how) {
    case Damage::FirstBytes:
        QVERIFY(overwrite(path, 0, QByteArray(64, '\x5a')));
        break;
    case Damage::MiddleBlock:
        // The offset is rounded down to a multiple of 4096. A 40960-byte file gets its block
        // written at 20480.
        QVERIFY(overwrite(path, (size / 2) & ~qint64(4095), QByteArray(4096, '\xa5')));
        break;
    case Damage::LastBlock:
        // The offset is clamped at 0, so a file smaller than 4096 bytes is overwritten from its
        // start.
        QVERIFY(overwrite(path, std::max<qint64>(0, size - 4096), QByteArray(4096, '\xa5')));
        break;
    case Damage::CutShort:
        QVERIFY(QFile::resize(path, size / 2));
        break;
    // The file is replaced by the earlier backup: a whole, readable database, but not the one just
    // copied. It lacks the late store.
    case Damage::OlderBackup:
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(olderBackup, path));
        break;
    }
}

const QString kLateStore = QStringLiteral("备份之后开的店");

// The late store is inserted only after a backup is taken. A count of 0 therefore shows data from
// before that insert.
qint64 lateStores(const Database &db)
{
    return number(db,
                  QStringLiteral("SELECT COUNT(*) AS n FROM SL_Store WHERE StoreName = '")
                          + kLateStore + QLatin1Char('\''));
}

} // namespace

class TestBackupCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsFromTheEnvironment_data();
    void settingsFromTheEnvironment();
    void backupWhileATillSellsIsConsistent();
    void aDamagedBackupIsNotKept_data();
    void aDamagedBackupIsNotKept();
    void rotationKeepsTheNewestVerified();
    void theOnlyVerifiedBackupIsNeverDeleted();
    void listShowsTimeSizeAndResult();
    void leftoversOfAKilledBackupGoAtTheNext();
    void dailyBackupIsDueOncePerDay();
    void twoProgramsMakeOneDailyBackup();
    void restoreReplacesTheDatabaseAndKeepsTheOldOne();
    void restoreRefusesADatabaseInUse();
    void restoreRefusesAnUnprovenBackup_data();
    void restoreRefusesAnUnprovenBackup();
    void backupsAndRestoresAreTheOwnersAlone_data();
    void backupsAndRestoresAreTheOwnersAlone();
    void backupAndRestoreAreRecorded();
};

void TestBackupCore::settingsFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("dir");
    QTest::addColumn<QByteArray>("keep");
    QTest::addColumn<QByteArray>("automatic");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("isAutomatic");

    // With nothing set, the folder is "backups" beside the database file, 30 backups are kept, and
    // backups are automatic.
    QTest::newRow("defaults") << QByteArray() << QByteArray() << QByteArray()
                              << QStringLiteral("/shop/data/backups") << 30 << true;
    // Spaces around the keep value are ignored, and "0" turns automatic backups off.
    QTest::newRow("all set") << QByteArrayLiteral("/mnt/usb/vxr") << QByteArrayLiteral(" 7 ")
                             << QByteArrayLiteral("0") << QStringLiteral("/mnt/usb/vxr") << 7
                             << false;
    // A keep of 0 falls back to the default of 30.
    QTest::newRow("keep of none is no setting")
            << QByteArray() << QByteArrayLiteral("0") << QByteArrayLiteral("1")
            << QStringLiteral("/shop/data/backups") << 30 << true;
    // A keep that is not a number also falls back to 30. "off" turns automatic backups off.
    QTest::newRow("keep that is no number")
            << QByteArray() << QByteArrayLiteral("ten") << QByteArrayLiteral("off")
            << QStringLiteral("/shop/data/backups") << 30 << false;
}

void TestBackupCore::settingsFromTheEnvironment()
{
    QFETCH(QByteArray, dir);
    QFETCH(QByteArray, keep);
    QFETCH(QByteArray, automatic);
    const ScopedEnvironment dirEnv("VXR_BACKUP_DIR", dir);
    const ScopedEnvironment keepEnv("VXR_BACKUP_KEEP", keep);
    const ScopedEnvironment autoEnv("VXR_BACKUP_AUTO", automatic);
    ConnectionSettings database;
    database.filePath = QStringLiteral("/shop/data/VXR_Member.vxr");
    const BackupSettings settings = BackupSettings::fromEnvironment(database);
    QTEST(settings.folder, "folder");
    QTEST(settings.keep, "kept");
    QTEST(settings.automatic, "isAutomatic");

    // The server kind has no file to sit beside: the program's own folder.
    database.kind = DatabaseKind::Server;
    // Checked only when no folder is set, since a set folder wins for the server kind too.
    if (dir.isEmpty())
        QCOMPARE(BackupSettings::fromEnvironment(database).folder,
                 QDir::current().filePath(QStringLiteral("backups")));
}

void TestBackupCore::backupWhileATillSellsIsConsistent()
{
    BackupShop shop;
    const qint64 member = memberWithStoredValue(shop.t);

    // Another till sells to the member in a loop, on its own connection.
    std::atomic<bool> stop { false };
    std::atomic<int> posted { 0 };
    std::atomic<bool> failed { false };
    QString failure;
    // The till thread uses its own connection and its own clock copy. Only a UserError is caught
    // and reported. `failure` is read only after the join.
    std::thread till([&] {
        try {
            const std::unique_ptr<Database> db =
                    shop.t.connectAgain(QStringLiteral("selling till"));
            const FixedClock clock(shop.clock.now());
            const SalePosting posting(*db, clock);
            while (!stop) {
                sellOnce(*db, member, posting);
                ++posted;
            }
        } catch (const UserError &e) {
            failure = e.message();
            failed = true;
        }
    });
    // On any early return from a failed check, the guard stops and joins the thread. Destroying a
    // joinable std::thread would end the program.
    auto stopTill = qScopeGuard([&] {
        stop = true;
        till.join();
    });

    // At least 3 sales happen before the first backup, and at least 3 more after the last. This
    // makes the backups overlap with selling.
    QTRY_VERIFY_WITH_TIMEOUT(posted >= 3 || failed, 30000);
    QList<BackupMade> made;
    for (int i = 0; i < 3; ++i) {
        QList<int> percents;
        made << shop.service().make([&percents](int percent) { percents << percent; });
        // Progress never goes back and always ends at 100.
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        QCOMPARE(percents.last(), 100);
    }
    const int afterBackups = posted;
    QTRY_VERIFY_WITH_TIMEOUT(posted >= afterBackups + 3 || failed, 30000);
    stopTill.dismiss();
    stop = true;
    till.join();
    QVERIFY2(!failed, qPrintable(failure));

    // Three backups in the same second take the next names.
    QCOMPARE(QFileInfo(made[0].path).fileName(), nameOf(shop, "20260314-100000"));
    QCOMPARE(QFileInfo(made[1].path).fileName(), nameOf(shop, "20260314-100000-2"));
    QCOMPARE(QFileInfo(made[2].path).fileName(), nameOf(shop, "20260314-100000-3"));

    for (const BackupMade &backup : std::as_const(made)) {
        QCOMPARE(backup.size, QFileInfo(backup.path).size());
        QVERIFY(QFileInfo::exists(BackupRecord::pathFor(backup.path)));
        OpenedBackup opened(shop, backup.path);
        // Each backup must be a consistent snapshot: whole sales only, with member totals that
        // match them.
        const qint64 sales = checkSalesAgree(opened.db(), member);
        // checkSalesAgree reports failure only through this flag, so the loop stops here instead
        // of going on with a broken backup.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(sales >= 3);
        QVERIFY(sales <= posted);
    }
    // The live database must hold exactly the number of sales the till posted.
    QCOMPARE(checkSalesAgree(shop.t.db(), member), qint64(posted));
}

void TestBackupCore::aDamagedBackupIsNotKept_data()
{
    QTest::addColumn<Damage>("how");
    QTest::newRow("first bytes overwritten") << Damage::FirstBytes;
    QTest::newRow("a block in the middle overwritten") << Damage::MiddleBlock;
    QTest::newRow("last block overwritten") << Damage::LastBlock;
    QTest::newRow("cut short") << Damage::CutShort;
    QTest::newRow("an older backup in its place") << Damage::OlderBackup;
}

void TestBackupCore::aDamagedBackupIsNotKept()
{
    QFETCH(Damage, how);
    BackupShop shop;
    // This first proven backup is taken at 10:00, before the late store exists. It is later the
    // "older backup" used to damage the new one.
    const BackupMade first = shop.service().make();
    shop.t.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('") + kLateStore
                + QStringLiteral("')"));
    // The clock moves to 11:00 so the new backup gets a different name from the first.
    shop.clock.set(QDateTime(QDate(2026, 3, 14), QTime(11, 0)));

    BackupService service = shop.service();
    try {
        // The copy is damaged after it is complete but before it is verified. Verification must
        // catch every kind of damage, including a whole but older database.
        service.make(beforeVerification(
                service, [&](const QString &path) { damage(path, how, first.path); }));
        QFAIL("a damaged backup passed verification");
    } catch (const BackupError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("备份没有通过验证，已删除：")),
                 qPrintable(e.message()));
    }
    // Nothing of it is left; the proven backup before it stays.
    const QString firstName = QFileInfo(first.path).fileName();
    // Neither the damaged copy nor any record of it is left. Only the first backup and its record
    // remain.
    QCOMPARE(shop.folderNames(),
             (QStringList { firstName, firstName + QStringLiteral(".verified") }));
    QCOMPARE(namesOf(service.list()), QStringList { firstName + QStringLiteral("=已验证") });
}

void TestBackupCore::rotationKeepsTheNewestVerified()
{
    BackupShop shop;
    shop.settings.keep = 3;
    QStringList removed;
    for (int day = 1; day <= 5; ++day) {
        shop.clock.set(QDateTime(QDate(2026, 3, day), QTime(9, 0)));
        // With keep 3, the backups of days 4 and 5 each remove the oldest verified one: day 1,
        // then day 2.
        removed += shop.service().make().removed;
    }
    QCOMPARE(removed,
             (QStringList { nameOf(shop, "20260301-090000"), nameOf(shop, "20260302-090000") }));
    QCOMPARE(namesOf(shop.service().list()),
             (QStringList { nameOf(shop, "20260305-090000") + QStringLiteral("=已验证"),
                            nameOf(shop, "20260304-090000") + QStringLiteral("=已验证"),
                            nameOf(shop, "20260303-090000") + QStringLiteral("=已验证") }));

    // Files that were never verified: one newer than the oldest backup kept stays
    // for someone to look at, one older goes with the next rotation.
    const QDir folder(shop.settings.folder);
    const QString newest = folder.filePath(nameOf(shop, "20260305-090000"));
    // Copied without a record, so these files are unverified. 0304-120000 is newer than the oldest
    // backup kept after the next rotation (0304-090000). 0302-120000 is older.
    QVERIFY(QFile::copy(newest, folder.filePath(nameOf(shop, "20260304-120000"))));
    QVERIFY(QFile::copy(newest, folder.filePath(nameOf(shop, "20260302-120000"))));
    shop.clock.set(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    // The day-6 backup makes four verified backups. The oldest of them, 0303, goes, and so does
    // the unverified file older than the oldest kept. The unverified 0304-120000 stays.
    QCOMPARE(shop.service().make().removed,
             (QStringList { nameOf(shop, "20260303-090000"), nameOf(shop, "20260302-120000") }));
    QCOMPARE(namesOf(shop.service().list()),
             (QStringList { nameOf(shop, "20260306-090000") + QStringLiteral("=已验证"),
                            nameOf(shop, "20260305-090000") + QStringLiteral("=已验证"),
                            nameOf(shop, "20260304-120000") + QStringLiteral("=未验证"),
                            nameOf(shop, "20260304-090000") + QStringLiteral("=已验证") }));
    // The records went with their backups.
    QVERIFY(!QFileInfo::exists(folder.filePath(nameOf(shop, "20260303-090000.verified"))));
    // Three records are left, one for each verified backup kept.
    QCOMPARE(folder.entryList({ QStringLiteral("*.verified") }, QDir::Files).size(), 3);
}

void TestBackupCore::theOnlyVerifiedBackupIsNeverDeleted()
{
    BackupShop shop;
    // With keep 1 and one verified backup, rotation may not remove it while nothing newer is
    // proven.
    shop.settings.keep = 1;
    shop.clock.set(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    const BackupMade only = shop.service().make();

    // Newer files that are not proven: copies without a record, and one changed
    // after its verification.
    const QDir folder(shop.settings.folder);
    QVERIFY(QFile::copy(only.path, folder.filePath(nameOf(shop, "20260302-090000"))));
    QVERIFY(QFile::copy(only.path, folder.filePath(nameOf(shop, "20260303-090000"))));
    const QString changed = folder.filePath(nameOf(shop, "20260302-120000"));
    QVERIFY(QFile::copy(only.path, changed));
    QVERIFY(QFile::copy(BackupRecord::pathFor(only.path), BackupRecord::pathFor(changed)));
    // Appending after the copied record was made means the file no longer matches that record, so
    // it is listed as changed after verification.
    QVERIFY(overwrite(changed, QFileInfo(changed).size(), QByteArrayLiteral("more")));

    const QStringList everything = shop.folderNames();
    const QDateTime next(QDate(2026, 3, 4), QTime(9, 0));
    // Rotating to 1 removes nothing. The only verified backup stays, and the unproven files are
    // newer than it.
    QVERIFY(shop.service().folder().rotate(1).isEmpty());

    // A new backup that fails its verification removes nothing.
    shop.clock.set(next);
    BackupService failing = shop.service();
    QVERIFY_THROWS_EXCEPTION(BackupError,
                             failing.make(beforeVerification(failing, [](const QString &path) {
                                 // The first 64 bytes are zeroed before verification, so this
                                 // backup fails.
                                 QVERIFY(overwrite(path, 0, QByteArray(64, '\0')));
                             })));
    // The failed backup leaves no file behind and triggers no rotation.
    QCOMPARE(shop.folderNames(), everything);
    QCOMPARE(namesOf(shop.service().list()),
             (QStringList { nameOf(shop, "20260303-090000") + QStringLiteral("=未验证"),
                            nameOf(shop, "20260302-120000") + QStringLiteral("=验证后已改变"),
                            nameOf(shop, "20260302-090000") + QStringLiteral("=未验证"),
                            nameOf(shop, "20260301-090000") + QStringLiteral("=已验证") }));

    // Once a newer one is proven, the old ones go.
    shop.clock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // Once a newer backup is proven, keep 1 removes the older verified one and every unproven file
    // older than the new one.
    shop.service().make();
    QCOMPARE(shop.folderNames(),
             (QStringList { nameOf(shop, "20260305-090000"),
                            nameOf(shop, "20260305-090000") + QStringLiteral(".verified") }));
}

void TestBackupCore::listShowsTimeSizeAndResult()
{
    BackupShop shop;
    const BackupMade first = shop.service().make();
    const QDir folder(shop.settings.folder);
    // A copy with a later name but no record is listed as unverified, at the time its name gives.
    QVERIFY(QFile::copy(first.path, folder.filePath(nameOf(shop, "20260314-110000"))));
    shop.clock.set(QDateTime(QDate(2026, 3, 14), QTime(12, 0, 5)));
    const BackupMade changed = shop.service().make();
    // Writing at the old size appends one byte. The listed size grows by 1 and the status becomes
    // changed after verification.
    QVERIFY(overwrite(changed.path, changed.size, QByteArrayLiteral("x")));
    // Not backups: other names and the other kind's files.
    for (const char *other : { "notes.txt", "VXR_Member-2026.vxr", "VXR_Member-20260314-090000.bak",
                               "VXR_Member-20260314-080000.vxr.part" }) {
        QFile file(folder.filePath(QLatin1String(other)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString otherKind = shop.isFileKind() ? QStringLiteral("VXR_Member-20260314-070000.dump")
                                                : QStringLiteral("VXR_Member-20260314-070000.vxr");
    // The other kind's extension is not listed either, even though the content is a real backup.
    QVERIFY(QFile::copy(first.path, folder.filePath(otherKind)));

    const QList<BackupEntry> entries = shop.service().list();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].timeText(), QStringLiteral("2026-03-14 12:00:05"));
    QCOMPARE(entries[0].statusText(), QStringLiteral("验证后已改变"));
    QCOMPARE(entries[0].size, changed.size + 1);
    QCOMPARE(entries[1].timeText(), QStringLiteral("2026-03-14 11:00:00"));
    QCOMPARE(entries[1].statusText(), QStringLiteral("未验证"));
    QCOMPARE(entries[2].timeText(), QStringLiteral("2026-03-14 10:00:00"));
    QCOMPARE(entries[2].statusText(), QStringLiteral("已验证"));
    QCOMPARE(entries[2].size, QFileInfo(first.path).size());
    QCOMPARE(entries[2].path, first.path);

    BackupEntry sized;
    sized.size = 2048;
    // Sizes use 1024 as the base with one decimal. 2048 gives 2.0 KB, and 3 × 1024 × 1024 + 512 ×
    // 1024 gives 3.5 MB.
    QCOMPARE(sized.sizeText(), QStringLiteral("2.0 KB"));
    sized.size = 3 * 1024 * 1024 + 512 * 1024;
    QCOMPARE(sized.sizeText(), QStringLiteral("3.5 MB"));
}

void TestBackupCore::leftoversOfAKilledBackupGoAtTheNext()
{
    BackupShop shop;
    const QDir folder(shop.settings.folder);
    // The folder is made here because no backup has been taken yet to create it.
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString ext = shop.service().folder().extension();
    auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A backup killed half-way yesterday: its copy, SQLite's journal of it, and
    // the mark of a process that no longer runs.
    const QString dead =
            QStringLiteral("VXR_Member-20260313-090000") + ext + QStringLiteral(".part");
    put(dead, QByteArray(4096, 'x'));
    put(dead + QStringLiteral("-journal"), QByteArray(512, 'j'));
    // Lines in the order QLockFile writes them: pid, application name, host name. The host is this
    // machine, so the pid can be checked locally.
    const QByteArray deadMark = QByteArrayLiteral("2147483000\nvxr-backup\n")
            + QSysInfo::machineHostName().toUtf8() + '\n';
    put(dead + QStringLiteral(".lock"), deadMark);
    // The mark Qt puts beside a dead one while it takes that over, left by a
    // program killed in that moment.
    put(dead + QStringLiteral(".lock.rmlock"), deadMark);
    // One killed before this kind of mark existed, and the last trace of
    // another whose copy and mark are gone.
    const QString older =
            QStringLiteral("VXR_Member-20260312-090000") + ext + QStringLiteral(".part");
    put(older + QStringLiteral("-journal"), QByteArray(512, 'j'));
    put(QStringLiteral("VXR_Member-20260311-090000") + ext + QStringLiteral(".part.lock.rmlock"),
        deadMark);
    // A backup another program is writing right now keeps its files.
    const QString running =
            QStringLiteral("VXR_Member-20260314-095959") + ext + QStringLiteral(".part");
    // This process holds the lock with tryLock(0), so the lock is live and its .part file must be
    // left alone.
    QLockFile writing(folder.filePath(running + QStringLiteral(".lock")));
    QVERIFY(writing.tryLock(0));
    put(running, QByteArray(4096, 'r'));

    const BackupMade made = shop.service().make();
    const QString name = QFileInfo(made.path).fileName();
    // Every leftover of the dead and older backups is gone. The running backup's file and lock
    // remain beside the new backup and its record.
    QCOMPARE(shop.folderNames(),
             (QStringList { running, running + QStringLiteral(".lock"), name,
                            name + QStringLiteral(".verified") }));
    // Cleaning up leftovers is not reported as a rotation removal.
    QVERIFY(made.removed.isEmpty());
}

void TestBackupCore::dailyBackupIsDueOncePerDay()
{
    BackupShop shop;
    // The fixture clock starts at 10:00 on 14 March, so the check before any backup is on that
    // day.
    QVERIFY(shop.service().dailyBackupDue());
    shop.service().make();
    QVERIFY(!shop.service().dailyBackupDue());
    shop.clock.set(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
    // Still the same calendar day at 23:59:59, so the backup is not due.
    QVERIFY(!shop.service().dailyBackupDue());

    // The next day; a backup that failed does not count.
    shop.clock.set(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)));
    // One minute past midnight is a new day, so a backup is due again.
    QVERIFY(shop.service().dailyBackupDue());
    BackupService failing = shop.service();
    QVERIFY_THROWS_EXCEPTION(BackupError,
                             failing.make(beforeVerification(failing, [](const QString &path) {
                                 // Cut to 100 bytes before verification, so this backup fails.
                                 QVERIFY(QFile::resize(path, 100));
                             })));
    // A failed backup does not satisfy the day, so the backup is still due.
    QVERIFY(shop.service().dailyBackupDue());
}

void TestBackupCore::twoProgramsMakeOneDailyBackup()
{
    // Two tills signing in at the same moment. On a shop file they share the
    // backup folder beside it; the tills of a server each keep their own.
    BackupShop shop;
    QTemporaryDir otherTill;
    BackupSettings second = shop.settings;
    // For the server kind the second till gets a folder of its own. Only one of the two folders
    // may then end up with a backup.
    if (!shop.isFileKind())
        second.folder = otherTill.filePath(QStringLiteral("backups"));
    const BackupService tills[] = { shop.service(),
                                    BackupService(shop.t.settings(), second, shop.clock) };
    const auto backupsIn = [](const QString &folder) {
        return QDir(folder).entryList({ QStringLiteral("VXR_Member-*.verified") }, QDir::Files);
    };
    const auto backupsMade = [&] {
        QStringList all = backupsIn(shop.settings.folder);
        if (second.folder != shop.settings.folder)
            all += backupsIn(second.folder);
        return all.size();
    };

    std::atomic<int> made { 0 };
    std::atomic<int> failed { 0 };
    std::vector<std::thread> signIns;
    for (const BackupService &till : tills)
        signIns.emplace_back([&till, &made, &failed] {
            try {
                if (makeDailyBackup(till))
                    ++made;
            } catch (const std::exception &) {
                ++failed;
            }
        });
    for (std::thread &t : signIns)
        t.join();
    QCOMPARE(failed.load(), 0);
    // Exactly one call reports making a backup, and exactly one record exists across both folders.
    QCOMPARE(made.load(), 1);
    QCOMPARE(backupsMade(), 1);

    // Later the same day, on either till: nothing more.
    shop.clock.set(QDateTime(QDate(2026, 3, 14), QTime(18, 0)));
    QVERIFY(!makeDailyBackup(tills[1]));
    QVERIFY(!makeDailyBackup(tills[0]));
    QCOMPARE(backupsMade(), 1);
    // The next morning the first to sign in makes it.
    shop.clock.set(QDateTime(QDate(2026, 3, 15), QTime(8, 0)));
    // The next morning the first caller makes the day's backup, and the second caller then finds
    // it done.
    QVERIFY(makeDailyBackup(tills[1]));
    QVERIFY(!makeDailyBackup(tills[0]));
    QCOMPARE(backupsMade(), 2);
}

void TestBackupCore::restoreReplacesTheDatabaseAndKeepsTheOldOne()
{
    BackupShop shop;
    const BackupMade made = shop.service().make();
    shop.t.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('") + kLateStore
                + QStringLiteral("')"));
    shop.clock.set(QDateTime(QDate(2026, 3, 14), QTime(18, 30)));

    if (!shop.isFileKind()) {
        // The server kind restores into a new, empty database; the live one is
        // untouched. The dump's schema may be there already, empty, as the public
        // schema of a new database is.
        Query current(shop.t.db(), QStringLiteral("SELECT current_schema() AS s"));
        current.exec();
        QVERIFY(current.next());
        const QString schemaName = current.text(QStringLiteral("s"));
        // The restore must work both into a database with no schema of the dump's name and into
        // one where that schema already exists, empty.
        for (const bool schemaThere : { false, true }) {
            ScratchServerDatabase scratch;
            // PGDATABASE points at the scratch database while it opens and while the service
            // restores.
            const ScopedEnvironment reach = scratch.reach();
            Database restored(shop.t.settings(), QStringLiteral("restored"));
            restored.open();
            if (schemaThere)
                execute(restored, QStringLiteral("CREATE SCHEMA ") + schemaName);
            // An empty result means nothing was set aside, because a server restore replaces no
            // file.
            QCOMPARE(shop.service().restore(made.path), QString());
            QCOMPARE(lateStores(restored), 0);
            QCOMPARE(number(restored, QStringLiteral("SELECT COUNT(*) AS n FROM User_Info")), 12);
        }
        QCOMPARE(lateStores(shop.t.db()), 1);
        return;
    }

    const QString live = shop.t.settings().filePath;
    // The program's own connection is closed first. A file that is still open is refused, as the
    // next test shows.
    shop.t.db().close();
    // The old file is kept under the live name plus ".before-restore-" and the clock's stamp.
    QCOMPARE(shop.service().restore(made.path),
             live + QStringLiteral(".before-restore-20260314-183000"));
    // Nothing of the old database or of the restore is left beside the new one.
    for (const char *suffix : { "-wal", "-shm", "-journal", ".restore-part" })
        QVERIFY2(!QFileInfo::exists(live + QLatin1String(suffix)), suffix);
    // The live file becomes a byte-for-byte copy of the backup.
    QCOMPARE(fileSha256(live), fileSha256(made.path));

    shop.t.db().open();
    QCOMPARE(lateStores(shop.t.db()), 0);
    QCOMPARE(number(shop.t.db(), QStringLiteral("SELECT COUNT(*) AS n FROM User_Info")), 12);

    ConnectionSettings keptSettings = shop.t.settings();
    keptSettings.filePath = live + QStringLiteral(".before-restore-20260314-183000");
    Database kept(keptSettings, QStringLiteral("kept"));
    kept.open();
    // The kept file still holds the store added after the backup.
    QCOMPARE(lateStores(kept), 1);

    // A database file too damaged to open is replaced all the same and kept; no
    // journal of it stays beside the new file, which would read it as its own.
    shop.t.db().close();
    QVERIFY(overwrite(live, 0, QByteArray(100, '\x5a')));
    // A -wal file is written beside the damaged database. The restore must remove it so the new
    // file does not replay it.
    QVERIFY(overwrite(live + QStringLiteral("-wal"), 0, QByteArray(4096, '\x11')));
    const QByteArray damaged = fileSha256(live);
    // Same clock, same stamp, so the second kept file takes the suffix -2.
    const QString keptDamaged = live + QStringLiteral(".before-restore-20260314-183000-2");
    QCOMPARE(shop.service().restore(made.path), keptDamaged);
    QCOMPARE(fileSha256(live), fileSha256(made.path));
    QCOMPARE(fileSha256(keptDamaged), damaged);
    QVERIFY(!QFileInfo::exists(live + QStringLiteral("-wal")));

    // And a database file that is gone is put back.
    QVERIFY(QFile::remove(live));
    // With no live file there is nothing to keep, so the result is empty.
    QCOMPARE(shop.service().restore(made.path), QString());
    shop.t.db().open();
    QCOMPARE(number(shop.t.db(), QStringLiteral("SELECT COUNT(*) AS n FROM User_Info")), 12);
}

void TestBackupCore::restoreRefusesADatabaseInUse()
{
    BackupShop shop;
    const BackupMade made = shop.service().make();
    shop.t.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('") + kLateStore
                + QStringLiteral("')"));

    if (!shop.isFileKind()) {
        // The server kind: a database that has tables is refused.
        try {
            shop.service().restore(made.path);
            QFAIL("restored over a database with tables");
        } catch (const Refusal &e) {
            // The live database already has tables, so the restore is refused and the live data
            // stays as it was.
            QCOMPARE(e.message(), serverbackup::notEmptyMessage());
        }
        QCOMPARE(lateStores(shop.t.db()), 1);
        return;
    }

    const QString live = shop.t.settings().filePath;
    const QString folder = QFileInfo(live).absolutePath();
    const QStringList before = QDir(folder).entryList(QDir::Files);
    // True only for a refusal with the in-use message. A restore that succeeds gives false, and
    // any other exception propagates.
    auto refused = [&] {
        try {
            shop.service().restore(made.path);
        } catch (const Refusal &e) {
            return e.message() == filebackup::inUseMessage();
        }
        return false;
    };
    // Another till, and then the program itself, each holds it open.
    std::unique_ptr<Database> otherTill = shop.t.connectAgain(QStringLiteral("other till"));
    // The restore is refused while another connection holds the file, and again while only the
    // program's own connection does.
    QVERIFY(refused());
    QVERIFY(shop.t.db().isOpen());
    otherTill.reset();
    QVERIFY(refused());
    // A refused restore leaves no file behind in the database's folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    QCOMPARE(lateStores(shop.t.db()), 1);

    shop.t.db().close();
    QVERIFY(!shop.service().restore(made.path).isEmpty());
    shop.t.db().open();
    QCOMPARE(lateStores(shop.t.db()), 0);
}

void TestBackupCore::restoreRefusesAnUnprovenBackup_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("never verified") << QStringLiteral("copy without record");
    QTest::newRow("a byte changed after verification") << QStringLiteral("byte changed");
    QTest::newRow("the record of another backup") << QStringLiteral("other record");
    QTest::newRow("a damaged record") << QStringLiteral("damaged record");
}

void TestBackupCore::restoreRefusesAnUnprovenBackup()
{
    QFETCH(QString, how);
    BackupShop shop;
    const BackupMade first = shop.service().make();
    shop.t.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('") + kLateStore
                + QStringLiteral("')"));
    shop.clock.set(QDateTime(QDate(2026, 3, 14), QTime(11, 0)));
    const BackupMade second = shop.service().make();

    QString backup = first.path;
    // By default the backup keeps its name but no longer matches its record.
    QString expected = BackupService::changedMessage(backup);
    if (how == QLatin1String("copy without record")) {
        backup = QDir(shop.settings.folder).filePath(nameOf(shop, "20260314-120000"));
        QVERIFY(QFile::copy(first.path, backup));
        expected = BackupService::unverifiedMessage(backup);
    } else if (how == QLatin1String("byte changed")) {
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(first.size / 2));
        const char old = file.peek(1).at(0);
        // Flips the lowest bit of the middle byte, which is the smallest change a check could
        // miss.
        QVERIFY(file.putChar(char(old ^ 0x01)));
    } else if (how == QLatin1String("other record")) {
        QVERIFY(QFile::remove(BackupRecord::pathFor(backup)));
        // The record of the second backup does not match the first file, so this gives the changed
        // message, not the unverified one.
        QVERIFY(QFile::copy(BackupRecord::pathFor(second.path), BackupRecord::pathFor(backup)));
    } else {
        // Overwriting the start of the record with incomplete JSON leaves it unreadable, so the
        // backup counts as unverified.
        QVERIFY(overwrite(BackupRecord::pathFor(backup), 0, QByteArrayLiteral("{\"kind\": 7")));
        expected = BackupService::unverifiedMessage(backup);
    }

    std::unique_ptr<ScratchServerDatabase> scratch;
    std::unique_ptr<ScopedEnvironment> reach;
    if (shop.isFileKind()) {
        shop.t.db().close();
    } else {
        // The target is an empty scratch database, so the refusal can only be about proof, not
        // about tables already present.
        scratch = std::make_unique<ScratchServerDatabase>();
        reach = std::make_unique<ScopedEnvironment>("PGDATABASE", scratch->name().toLatin1());
    }
    const QByteArray liveBefore =
            shop.isFileKind() ? fileSha256(shop.t.settings().filePath) : QByteArray();
    try {
        shop.service().restore(backup);
        QFAIL("an unproven backup was restored");
    } catch (const Refusal &e) {
        // Only the first line of the refusal is compared.
        QCOMPARE(e.message().section(QLatin1Char('\n'), 0, 0), expected);
    }

    if (shop.isFileKind()) {
        QCOMPARE(fileSha256(shop.t.settings().filePath), liveBefore);
        shop.t.db().open();
    } else {
        Database target(shop.t.settings(), QStringLiteral("target"));
        target.open();
        QCOMPARE(number(target,
                        QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.tables "
                                       "WHERE table_schema NOT IN ('pg_catalog', "
                                       "'information_schema')")),
                 0);
    }
    // PGDATABASE is put back before the live database is checked. `reach` must go before `scratch`
    // is dropped, which the declaration order also ensures.
    reach.reset();
    QCOMPARE(lateStores(shop.t.db()), 1);
}

void TestBackupCore::backupsAndRestoresAreTheOwnersAlone_data()
{
    QTest::addColumn<bool>("fromBefore");
    QTest::addColumn<QString>("folderMode");
    // A new shop's backup folder ends up 700.
    QTest::newRow("a new shop") << false << QStringLiteral("700");
    // A shop set up before its files were kept private: its folder and files are
    // open to all. It keeps working; what is made from now on is private.
    QTest::newRow("a shop from before") << true << QStringLiteral("755");
}

void TestBackupCore::backupsAndRestoresAreTheOwnersAlone()
{
    QFETCH(bool, fromBefore);
    QFETCH(QString, folderMode);
    // A session that leaves new files readable by everyone.
    const ScopedUmask umask(022);
    BackupShop shop;
    const QString live = shop.t.settings().filePath;
    if (fromBefore) {
        QVERIFY(QDir().mkpath(shop.settings.folder));
        QVERIFY(setMode(shop.settings.folder, "755"));
        if (shop.isFileKind())
            QVERIFY(setMode(live, "644"));
    }

    // The file kind's copy and the server kind's dump, and each one's record.
    const BackupMade made = shop.service().make();
    // An existing 755 folder is left at 755. A folder the service creates is 700.
    QCOMPARE(modeOf(shop.settings.folder), folderMode);
    QCOMPARE(modeOf(made.path), QStringLiteral("600"));
    QCOMPARE(modeOf(BackupRecord::pathFor(made.path)), QStringLiteral("600"));
    if (!shop.isFileKind())
        return; // a server restore makes no file

    // A restore puts a private database in place, also from a backup made
    // before backups were private; the file it replaces is kept as it was.
    if (fromBefore)
        QVERIFY(setMode(made.path, "644"));
    shop.t.db().close();
    const QString keptAs = shop.service().restore(made.path);
    QCOMPARE(modeOf(live), QStringLiteral("600"));
    // The replaced file keeps the mode it had before: 644 for the shop from before, 600 otherwise.
    QCOMPARE(modeOf(keptAs), fromBefore ? QStringLiteral("644") : QStringLiteral("600"));
    shop.t.db().open();
    QCOMPARE(number(shop.t.db(), QStringLiteral("SELECT COUNT(*) AS n FROM User_Info")), 12);
    shop.t.exec(QStringLiteral("INSERT INTO SL_Store (StoreName) VALUES ('") + kLateStore
                + QStringLiteral("')"));
    // The -wal and -shm files created by the write after the restore are private as well.
    QCOMPARE(modeOf(live + QStringLiteral("-wal")), QStringLiteral("600"));
    QCOMPARE(modeOf(live + QStringLiteral("-shm")), QStringLiteral("600"));
}

void TestBackupCore::backupAndRestoreAreRecorded()
{
    BackupShop shop;
    BackupService service = shop.service();
    service.setActor(Actor { 1, QStringLiteral("admin"), QStringLiteral("till-1"), &shop.clock });
    const BackupMade made = service.make();
    const QString name = QFileInfo(made.path).fileName();
    // Written after the copy: the backup holds the database as it was before.
    QCOMPARE(auditRows(shop.t.db()),
             (QList<AuditRow> { { QStringLiteral("备份"), name,
                                  QStringLiteral("大小：%1").arg(made.size),
                                  QStringLiteral("admin") } }));

    shop.t.db().setActor(
            Actor { 2, QStringLiteral("店长"), QStringLiteral("till-2"), &shop.clock });
    // The restore row uses the actor set on the database. Its object is the backup's file name,
    // and the detail names only the file part of the kept path.
    BackupService::recordRestore(shop.t.db(), made.path, QStringLiteral("/data/old.vxr"));
    QCOMPARE(auditRows(shop.t.db(), QStringLiteral("恢复")),
             (QList<AuditRow> { { QStringLiteral("恢复"), name,
                                  QStringLiteral("原数据库另存为：old.vxr"),
                                  QStringLiteral("店长") } }));
}

QTEST_GUILESS_MAIN(TestBackupCore)
#include "tst_backup_core.moc"
