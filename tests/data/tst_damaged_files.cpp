// A shop database file that is damaged, or is no shop database at all: the
// program writes nothing to a file that is not the shop's, and a damaged page
// is told in the program's words (pointing to the restore) at the first step
// that meets it, with SQLite's own text as detail.

#include "DamagedFile.h"
#include "TestDatabase.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The shop with enough members to fill the last pages of its file, closed so
// that everything is in the file itself.
void fillWithMembers(TestDatabase &t)
{
    {
        Transaction tx(t.db());
        for (int i = 1; i <= 400; ++i)
            Query(t.db(),
                  QStringLiteral("insert into User_Info (User_Card, User_Name, User_ChuZhi, "
                                 "User_Address) values (:card, :name, 100, :address)"))
                    .bind(QStringLiteral(":card"), QString::number(8000 + i))
                    .bind(QStringLiteral(":name"), QStringLiteral("会员%1").arg(i))
                    .bind(QStringLiteral(":address"),
                          QStringLiteral("幸福路%1号").arg(i).repeated(4))
                    .exec();
        tx.commit();
    }
    t.db().close();
}

QStringList sidecars(const QString &path)
{
    QStringList found;
    for (const char *suffix : { "-wal", "-shm", "-journal" }) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            found << QLatin1String(suffix);
    }
    return found;
}

} // namespace

class TestDamagedFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notTheShopsDatabaseIsNeverWritten_data();
    void notTheShopsDatabaseIsNeverWritten();
    void damagedPageIsToldAtTheFirstStep_data();
    void damagedPageIsToldAtTheFirstStep();
    void fileCutShortIsToldWhenOpened();
};

void TestDamagedFiles::notTheShopsDatabaseIsNeverWritten_data()
{
    QTest::addColumn<Damage>("how");
    QTest::newRow("0 bytes") << Damage::Empty;
    QTest::newRow("a text file") << Damage::Text;
    QTest::newRow("another program's database") << Damage::OtherProgram;
    QTest::newRow("first bytes overwritten") << Damage::Header;
}

void TestDamagedFiles::notTheShopsDatabaseIsNeverWritten()
{
    QFETCH(Damage, how);
    TestDatabase t;
    const QString path = t.settings().filePath;
    t.db().close();
    damageShopFile(path, how);
    const QByteArray before = digestOf(path);
    const qint64 size = QFileInfo(path).size();

    Database db(t.settings(), QStringLiteral("damaged"));
    try {
        db.open();
        QFAIL("a file that is not the shop's database was opened");
    } catch (const DbError &e) {
        QCOMPARE(e.fault(), DbFault::Damaged);
        QCOMPARE(e.message(), texts::damagedFile(nativePath(path)));
        QVERIFY(!e.detail().isEmpty());
    }
    QVERIFY(!db.isOpen());
    // Not a byte written, and nothing beside it.
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(digestOf(path), before);
    QCOMPARE(sidecars(path), QStringList());
}

void TestDamagedFiles::damagedPageIsToldAtTheFirstStep_data()
{
    QTest::addColumn<Damage>("how");
    QTest::addColumn<bool>("write");
    QTest::newRow("zeroed page, a read") << Damage::ZeroedPage << false;
    QTest::newRow("zeroed page, a top-up") << Damage::ZeroedPage << true;
}

void TestDamagedFiles::damagedPageIsToldAtTheFirstStep()
{
    QFETCH(Damage, how);
    QFETCH(bool, write);
    TestDatabase t;
    fillWithMembers(t);
    damageShopFile(t.settings().filePath, how);

    // The file still opens: its first page and the shop's tables are there.
    t.db().open();
    try {
        if (write) {
            Transaction tx(t.db());
            Query(t.db(),
                  QStringLiteral("update User_Info set User_ChuZhi = User_ChuZhi + 50 where "
                                 "User_Address like :address"))
                    .bind(QStringLiteral(":address"), QStringLiteral("%幸福路%"))
                    .exec();
            tx.commit();
        } else {
            Query q(t.db(), QStringLiteral("select sum(User_ChuZhi) as n from User_Info"));
            q.exec();
            while (q.next()) { }
        }
        QFAIL("a damaged page was read without a word");
    } catch (const DbError &e) {
        QCOMPARE(e.fault(), DbFault::Damaged);
        QCOMPARE(e.message(), texts::DatabaseDamaged);
        QVERIFY2(e.detail().contains(QStringLiteral("malformed")), qPrintable(e.detail()));
    }
    QCOMPARE(t.db().transactionDepth(), 0);
}

void TestDamagedFiles::fileCutShortIsToldWhenOpened()
{
    TestDatabase t;
    const QString path = t.settings().filePath;
    fillWithMembers(t);
    damageShopFile(path, Damage::Truncated);
    const QByteArray before = digestOf(path);
    try {
        t.db().open();
        QFAIL("a file cut short was opened without a word");
    } catch (const DbError &e) {
        QCOMPARE(e.fault(), DbFault::Damaged);
        QCOMPARE(e.message(), texts::damagedFile(nativePath(path)));
        QVERIFY2(e.detail().contains(QStringLiteral("malformed")), qPrintable(e.detail()));
    }
    QVERIFY(!t.db().isOpen());
    QCOMPARE(digestOf(path), before);
}

QTEST_GUILESS_MAIN(TestDamagedFiles)
#include "tst_damaged_files.moc"
