// The audit trail: what a row holds, that it lives and dies with the change's
// transaction, that the database keeps it for good; and the count of wrong
// passwords that locks a name, on one till and on two.

#include "AuditRows.h"
#include "TestDatabase.h"
#include "TwoTills.h"
#include "data/AuditTrail.h"
#include "data/Clock.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/SignInLock.h"
#include "data/Transaction.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Fixed instant every FixedClock here starts from; the lock tests derive their unlock times from
// it, so 09:00:00 plus five minutes gives the 09:05:00 shown in the locked message.
const QDateTime kNine(QDate(2026, 3, 14), QTime(9, 0, 0));

} // namespace

// QtTest runs each private slot as a test, and runs a slot that has a matching _data slot once per
// row added there.
class TestAudit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changesText_data();
    void changesText();
    void rowNamesWhoWhereWhenAndWhat();
    void rowGoesWithItsTransaction();
    void rowsCannotBeChangedOrDeleted_data();
    void rowsCannotBeChangedOrDeleted();
    void fiveWrongPasswordsLockTheNameForFiveMinutes();
    void rightPasswordStartsTheCountAgain();
    void wrongPasswordsOnTwoTillsCountTogether();
};

// Each row pairs an AuditChanges built from chained compare, secret and note calls with the exact
// text that text() must give. Entries join with a full-width semicolon in the order they were
// added. A compare whose two values are equal is left out. A secret shows only when its flag is
// true, and then without any value.
void TestAudit::changesText_data()
{
    QTest::addColumn<AuditChanges>("changes");
    QTest::addColumn<QString>("text");

    QTest::newRow("unchanged field left out")
            << AuditChanges()
                       .compare(QStringLiteral("名称"), QStringLiteral("T恤"),
                                QStringLiteral("T恤"))
                       .compare(QStringLiteral("售价"), QStringLiteral("100"),
                                QStringLiteral("120"))
            << QStringLiteral("售价：100 → 120");
    // "东街 " and "东街" are equal once the trailing blank is trimmed, so that compare is dropped. An
    // empty QVariant shows as nothing before the arrow.
    QTest::newRow("blank to a value, surrounding spaces ignored")
            << AuditChanges()
                       .compare(QStringLiteral("电话"), QVariant(), QStringLiteral("5551234"))
                       .compare(QStringLiteral("地址"), QStringLiteral("东街 "),
                                QStringLiteral("东街"))
            << QStringLiteral("电话： → 5551234");
    // Dates print as yyyy-MM-dd, an int prints as is, and false and true print as 否 and 是.
    QTest::newRow("date, number and a yes/no")
            << AuditChanges()
                       .compare(QStringLiteral("生日"), QDate(1970, 1, 2), QDate(1971, 2, 3))
                       .compare(QStringLiteral("积分设置"), 1, 2)
                       .compare(QStringLiteral("特价"), false, true)
            << QStringLiteral("生日：1970-01-02 → 1971-02-03；积分设置：1 → 2；特价：否 → 是");
    QTest::newRow("a password only says that it changed")
            << AuditChanges()
                       .secret(QStringLiteral("密码"), true)
                       .secret(QStringLiteral("权限"), false)
            << QStringLiteral("密码：已修改");
    QTest::newRow("notes") << AuditChanges()
                                      .note(QStringLiteral("行数"), 128)
                                      .note(QStringLiteral("文件"), QStringLiteral("会员.xlsx"))
                           << QStringLiteral("行数：128；文件：会员.xlsx");
}

void TestAudit::changesText()
{
    QFETCH(AuditChanges, changes);
    QFETCH(QString, text);
    QCOMPARE(changes.text(), text);
}

// The row's time comes from the clock inside the Actor set on the database, not from the system
// time. Its id, name and till also come from that Actor. The target is stored trimmed, so " 1001 "
// becomes "1001", and the kind is stored as its display text.
void TestAudit::rowNamesWhoWhereWhenAndWhat()
{
    TestDatabase t;
    FixedClock clock(kNine);
    t.db().setActor(Actor { 7, QStringLiteral("小王"), QStringLiteral("till-2"), &clock });
    AuditTrail(t.db()).record(audit::ProductChanged, QStringLiteral(" 1001 "),
                              AuditChanges().compare(QStringLiteral("售价"), QStringLiteral("99.5"),
                                                     QStringLiteral("89")));

    Query q(t.db(),
            QStringLiteral("SELECT AuditDate, AdminID, AdminName, Till, Kind, Target, Changes "
                           "FROM VxrAudit"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.dateTime(QStringLiteral("AuditDate")), kNine);
    QCOMPARE(q.integer(QStringLiteral("AdminID")), 7);
    QCOMPARE(q.text(QStringLiteral("AdminName")), QStringLiteral("小王"));
    QCOMPARE(q.text(QStringLiteral("Till")), QStringLiteral("till-2"));
    QCOMPARE(q.text(QStringLiteral("Kind")), QStringLiteral("修改产品"));
    QCOMPARE(q.text(QStringLiteral("Target")), QStringLiteral("1001"));
    QCOMPARE(q.text(QStringLiteral("Changes")), QStringLiteral("售价：99.5 → 89"));
    // Exactly one row is written for one record call.
    QVERIFY(!q.next());
}

// record writes through the open transaction. A Transaction destroyed without commit therefore
// takes the audit row with it, so a change that fails leaves no trace of having been made. After
// commit exactly one row, for 8002, remains.
void TestAudit::rowGoesWithItsTransaction()
{
    TestDatabase t;
    {
        Transaction tx(t.db());
        AuditTrail(t.db()).record(audit::MemberDeleted, QStringLiteral("8001"));
        // Left without a commit, as when the change itself fails.
    }
    QCOMPARE(auditRows(t.db()).size(), 0);
    {
        Transaction tx(t.db());
        AuditTrail(t.db()).record(audit::MemberDeleted, QStringLiteral("8002"));
        tx.commit();
    }
    QCOMPARE(auditRows(t.db()),
             (QList<AuditRow> { { QStringLiteral("删除会员"), QStringLiteral("8002"), {}, {} } }));
}

void TestAudit::rowsCannotBeChangedOrDeleted_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("update") << QStringLiteral("UPDATE VxrAudit SET Changes = 'nothing'");
    QTest::newRow("delete") << QStringLiteral("DELETE FROM VxrAudit");
}

// The refusal comes from the database itself: even plain SQL outside AuditTrail cannot update or
// delete VxrAudit. The message may arrive in either message() or detail() of the DbError, so both
// are searched. Afterwards the row count and its Changes text must be unchanged.
void TestAudit::rowsCannotBeChangedOrDeleted()
{
    QFETCH(QString, sql);
    TestDatabase t;
    AuditTrail(t.db()).record(audit::Restore, QStringLiteral("backup.vxb"),
                              AuditChanges().note(QStringLiteral("文件"), QStringLiteral("a")));
    try {
        execute(t.db(), sql);
        QFAIL("the database let the audit row change");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("操作日志只能增加，不能修改或删除。"))
                         || e.detail().contains(
                                 QStringLiteral("操作日志只能增加，不能修改或删除。")),
                 qPrintable(e.message() + e.detail()));
    }
    QCOMPARE(auditRows(t.db()).size(), 1);
    QCOMPARE(auditRows(t.db()).first().changes, QStringLiteral("文件：a"));
}

// A try whose password turned out wrong, as the sign-in counts it.
static std::optional<QDateTime> wrongTry(const SignInLock &lock, const QString &name)
{
    // Passes what take returns for the name straight into failed. The result is set only when this
    // failure locks the name.
    return lock.failed(name, lock.take(name));
}

// The first four failures leave no lock. The fifth returns and stores 09:05:00, which is 300
// seconds after 09:00. The lock is kept per name.
void TestAudit::fiveWrongPasswordsLockTheNameForFiveMinutes()
{
    TestDatabase t;
    FixedClock clock(kNine);
    const SignInLock lock(t.db(), clock);
    const QString name = QStringLiteral("小王");
    for (int wrong = 1; wrong <= 4; ++wrong) {
        QVERIFY(!wrongTry(lock, name));
        QVERIFY(!lock.lockedUntil(name));
    }
    const QDateTime until(QDate(2026, 3, 14), QTime(9, 5, 0));
    QCOMPARE(wrongTry(lock, name), std::optional<QDateTime>(until));
    QCOMPARE(lock.lockedUntil(name), std::optional<QDateTime>(until));
    // Another name is not touched.
    QVERIFY(!lock.lockedUntil(QStringLiteral("小李")));
    QCOMPARE(SignInLock::lockedMessage(name, until),
             QStringLiteral("操作员“小王”连续5次密码错误，已锁定到09:05:00，请到时再试！"));

    // At 09:04:59 the name is still locked, and at 09:05:00 it is not, so the end time itself is
    // already free.
    clock.set(until.addSecs(-1));
    QCOMPARE(lock.lockedUntil(name), std::optional<QDateTime>(until));
    clock.set(until);
    QVERIFY(!lock.lockedUntil(name));
    // The count started again with the lock: four more wrong ones do not lock.
    for (int wrong = 1; wrong <= 4; ++wrong)
        QVERIFY(!wrongTry(lock, name));
    QVERIFY(!lock.lockedUntil(name));
}

// clear after four failures restarts the count. Four more failures stay unlocked and only the
// ninth failure in all locks, the fifth since clear.
void TestAudit::rightPasswordStartsTheCountAgain()
{
    TestDatabase t;
    FixedClock clock(kNine);
    const SignInLock lock(t.db(), clock);
    const QString name = QStringLiteral("admin");
    for (int wrong = 1; wrong <= 4; ++wrong)
        QVERIFY(!wrongTry(lock, name));
    lock.clear(name);
    for (int wrong = 1; wrong <= 4; ++wrong)
        QVERIFY(!wrongTry(lock, name));
    QVERIFY(wrongTry(lock, name));
}

// The count lives in the database rather than in a SignInLock object. Three failures through one
// connection, then one failure on each of two tills inside its own committed transaction, make
// five. Exactly one of the two tills reports the lock. A fresh connection and the first lock
// object both see the lock end at 09:05:00.
void TestAudit::wrongPasswordsOnTwoTillsCountTogether()
{
    TestDatabase t;
    FixedClock clock(kNine);
    const QString name = QStringLiteral("admin");
    const SignInLock here(t.db(), clock);
    for (int wrong = 1; wrong <= 3; ++wrong)
        QVERIFY(!wrongTry(here, name));

    // The fourth and fifth wrong passwords, typed at two tills at the same moment:
    // one of them locks the name, and the lock holds on every till.
    std::atomic<int> locks { 0 };
    // The counter is atomic because the lambda runs once per till and the two runs may increment
    // it at the same time.
    const auto outcomes = onTwoTillsAtOnce(t, [&](const Database &db, int) {
        Transaction tx(db);
        if (wrongTry(SignInLock(db, clock), name))
            ++locks;
        tx.commit();
    });
    // Both tills commit, so neither failure is lost to a rollback; otherwise the count could stop
    // at four.
    QCOMPARE(outcomes, (QList<TillOutcome> { TillOutcome::committed(), TillOutcome::committed() }));
    QCOMPARE(locks.load(), 1);
    const auto other = t.connectAgain(QStringLiteral("other"));
    QCOMPARE(SignInLock(*other, clock).lockedUntil(name),
             std::optional<QDateTime>(kNine.addSecs(300)));
    QCOMPARE(here.lockedUntil(name), std::optional<QDateTime>(kNine.addSecs(300)));
}

QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"
