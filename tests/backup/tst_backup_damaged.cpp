// vxr-backup on a damaged shop file: it says so in the program's words, points
// to the restore, gives SQLite's text as detail, and leaves no backup behind.

#include "BackupFixture.h"
#include "DamagedFile.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

class TestBackupDamaged : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void damagedFileIsToldInWords_data();
    void damagedFileIsToldInWords();
};

void TestBackupDamaged::damagedFileIsToldInWords_data()
{
    QTest::addColumn<Damage>("how");
    QTest::addColumn<QString>("said");
    const QString damaged = texts::DatabaseDamaged;
    QTest::newRow("0 bytes") << Damage::Empty << QString();
    QTest::newRow("first bytes overwritten") << Damage::Header << QString();
    QTest::newRow("zeroed page") << Damage::ZeroedPage << damaged;
    // SQLite finds a file shorter than its header says when it opens it.
    QTest::newRow("cut short") << Damage::Truncated << QString();
}

void TestBackupDamaged::damagedFileIsToldInWords()
{
    QFETCH(Damage, how);
    QFETCH(QString, said);
    BackupShop shop;
    const QString path = shop.t.settings().filePath;
    {
        Transaction tx(shop.t.db());
        for (int i = 1; i <= 400; ++i)
            Query(shop.t.db(),
                  QStringLiteral("insert into User_Info (User_Card, User_Name, User_Address) "
                                 "values (:card, :name, :address)"))
                    .bind(QStringLiteral(":card"), QString::number(9000 + i))
                    .bind(QStringLiteral(":name"), QStringLiteral("会员%1").arg(i))
                    .bind(QStringLiteral(":address"),
                          QStringLiteral("幸福路%1号").arg(i).repeated(4))
                    .exec();
        tx.commit();
    }
    shop.t.db().close();
    damageShopFile(path, how);
    if (said.isEmpty())
        said = texts::damagedFile(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));

    QProcess tool;
    tool.start(QStringLiteral(VXR_BACKUP_PATH),
               { QStringLiteral("--dir"), shop.settings.folder, path });
    QVERIFY(tool.waitForFinished(120000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    const QStringList errors =
            QString::fromUtf8(tool.readAllStandardError()).split(QLatin1Char('\n'));
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(errors.value(0), said);
    // SQLite's own words come second, as the detail.
    QVERIFY2(errors.value(1).startsWith(QStringLiteral("详细信息：")),
             qPrintable(errors.join(u'|')));
    QVERIFY(!errors.value(1).mid(5).isEmpty());
    QVERIFY(!output.contains(QStringLiteral("备份完成")));
    // No backup and no half-made file stays behind.
    QCOMPARE(QDir(shop.settings.folder).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestBackupDamaged)
#include "tst_backup_damaged.moc"
