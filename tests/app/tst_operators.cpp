// Operator sign-in and the operator's own name and password change, on the
// database alone.

#include "AuditRows.h"
#include "EscapedExceptions.h"
#include "TestDatabase.h"
#include "admin/Operators.h"
#include "data/Clock.h"
#include "data/OperatorNames.h"
#include "data/PasswordHash.h"
#include "data/Query.h"
#include "data/Refusal.h"

#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace vxr;
using namespace vxr::test;

// Sign-in and the operator's own change of name and password are tested against a TestDatabase
// with no windows. Each slot builds its own TestDatabase, which already holds an operator "admin"
// in group 99. The helpers addOperator and idOf write and read Admin rows directly, so a test can
// plant rows that Operators then reads. The lock tests drive signInAt with a FixedClock and a till
// name, and expect a thrown Refusal carrying the lock message once five wrong passwords for a name
// have piled up. Every test body is a function-try-block closed by VXR_FAIL_ON_ESCAPE.
class TestOperators : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstOperatorWhosePasswordVerifiesWins();
    void changeOwnStoresNameAndHash();
    void sixthTryOfALockedNameIsRefusedUntilTheLockEnds();
    void lockHoldsOnEveryTill();
    void wrongPasswordsSentAtOnceLockAtTheFifth();
    void namesSignInAsTheyWereTyped_data();
    void namesSignInAsTheyWereTyped();
    void namesNobodyCanSignInWithAreFound();
    void defaultOperatorStandsWhileItSignsIn();
};

namespace {

// Inserts straight through SQL and bypasses Operators, so the name is stored exactly as given,
// with no cleaning. namesNobodyCanSignInWithAreFound relies on this to plant raw names. Only the
// password is hashed, so that signIn can verify it.
void addOperator(TestDatabase &t, const QString &name, const QString &password, int group)
{
    Query(t.db(),
          QStringLiteral("insert into Admin (Admin_Name, Admin_Pwd, Admin_Group) "
                         "values (:n, :p, :g)"))
            .bind(QStringLiteral(":n"), name)
            .bind(QStringLiteral(":p"), hashPassword(password))
            .bind(QStringLiteral(":g"), group)
            .exec();
}

// Returns the Admin_ID of the first row matching both name and group, as text, or an empty string
// when no row matches. Callers convert it with toLongLong.
QString idOf(TestDatabase &t, const QString &name, int group)
{
    Query q(t.db(),
            QStringLiteral(
                    "select Admin_ID from Admin where Admin_Name = :n and Admin_Group = :g"));
    q.bind(QStringLiteral(":n"), name).bind(QStringLiteral(":g"), group).exec();
    return q.next() ? q.text(QStringLiteral("Admin_ID")) : QString();
}

} // namespace

void TestOperators::firstOperatorWhosePasswordVerifiesWins()
try {
    TestDatabase t;
    // Two operators share a name; the password decides which one signs in.
    addOperator(t, QStringLiteral("shared"), QStringLiteral("one"), 1);
    // Both the group 99 row and the group 5 row take "two". The comparison at 518 expects the
    // group 99 row, which was added first, to be the one that signs in.
    addOperator(t, QStringLiteral("shared"), QStringLiteral("two"), 99);
    addOperator(t, QStringLiteral("shared"), QStringLiteral("two"), 5);
    const Operators ops(t.db());

    const auto second = ops.signIn(QStringLiteral("shared"), QStringLiteral("two"));
    QVERIFY(second);
    QCOMPARE(second->id, idOf(t, QStringLiteral("shared"), 99));
    QCOMPARE(second->group, QStringLiteral("99"));

    const auto first = ops.signIn(QStringLiteral("shared"), QStringLiteral("one"));
    QVERIFY(first);
    QCOMPARE(first->group, QStringLiteral("1"));

    QVERIFY(!ops.signIn(QStringLiteral("shared"), QStringLiteral("three")));
    // Names match case-sensitively: "Shared" with the right password of "shared" is refused.
    QVERIFY(!ops.signIn(QStringLiteral("Shared"), QStringLiteral("one")));
    // The stored hash itself is no password.
    Query hash(t.db(), QStringLiteral("select Admin_Pwd from Admin where Admin_Name = 'admin'"));
    hash.exec();
    QVERIFY(hash.next());
    // The stored hash text given as the password must fail, so signIn verifies against the hash
    // rather than comparing the two strings.
    QVERIFY(!ops.signIn(QStringLiteral("admin"), hash.text(QStringLiteral("Admin_Pwd"))));
}
VXR_FAIL_ON_ESCAPE

void TestOperators::changeOwnStoresNameAndHash()
try {
    TestDatabase t;
    addOperator(t, QStringLiteral("other"), QStringLiteral("other"), 1);
    const Operators ops(t.db());
    const qint64 id = idOf(t, QStringLiteral("admin"), 99).toLongLong();

    // The new name and password are taken together. The curly apostrophes must be stored and
    // matched as typed.
    QVERIFY(ops.changeOwn(id, QStringLiteral("boss’s"), QStringLiteral("new’pw")));
    QVERIFY(!ops.signIn(QStringLiteral("admin"), QStringLiteral("admin")));
    const auto signedIn = ops.signIn(QStringLiteral("boss’s"), QStringLiteral("new’pw"));
    QVERIFY(signedIn);
    QCOMPARE(signedIn->id, QString::number(id));

    Query row(t.db(),
              QStringLiteral("select Admin_Pwd, Admin_Group from Admin where Admin_ID = :id"));
    row.bind(QStringLiteral(":id"), id).exec();
    QVERIFY(row.next());
    // changeOwn stores the password as an argon2id hash string and leaves the operator's group at
    // 99.
    QVERIFY(row.text(QStringLiteral("Admin_Pwd")).startsWith(QStringLiteral("$argon2id$")));
    QCOMPARE(row.text(QStringLiteral("Admin_Group")), QStringLiteral("99"));
    // The other operator is untouched.
    QVERIFY(ops.signIn(QStringLiteral("other"), QStringLiteral("other")));

    // An id 100 past the admin's matches no row, so changeOwn returns false and no "ghost"
    // operator appears.
    QVERIFY(!ops.changeOwn(id + 100, QStringLiteral("ghost"), QStringLiteral("x")));
    QVERIFY(!ops.signIn(QStringLiteral("ghost"), QStringLiteral("x")));
}
VXR_FAIL_ON_ESCAPE

void TestOperators::sixthTryOfALockedNameIsRefusedUntilTheLockEnds()
try {
    TestDatabase t;
    // A fixed start of 09:00:00 makes the lock end predictable: five minutes later gives the
    // 09:05:00 in lockedMessage.
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0)));
    const Operators ops(t.db());
    const QString admin = QStringLiteral("admin");
    const QString till = QStringLiteral("till-1");
    const QString lockedMessage =
            QStringLiteral("操作员“admin”连续5次密码错误，已锁定到09:05:00，请到时再试！");

    // The first four wrong tries return an empty result. The fifth throws a Refusal instead of
    // returning.
    for (int wrong = 1; wrong <= 4; ++wrong)
        QVERIFY(!ops.signInAt(admin, QStringLiteral("wrong"), clock, till));
    try {
        ops.signInAt(admin, QStringLiteral("wrong"), clock, till);
        QFAIL("the fifth wrong password did not lock the name");
    } catch (const Refusal &r) {
        QCOMPARE(r.message(), lockedMessage);
    }
    // The sixth try is refused even with the right password, until 09:05:00.
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 4, 59)));
    try {
        ops.signInAt(admin, TestDatabase::adminPassword(), clock, till);
        QFAIL("a locked name signed in");
    } catch (const Refusal &r) {
        QCOMPARE(r.message(), lockedMessage);
    }
    // At exactly 09:05:00 the lock is over and the right password signs in.
    clock.set(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)));
    const auto signedIn = ops.signInAt(admin, TestDatabase::adminPassword(), clock, till);
    QVERIFY(signedIn);
    QCOMPARE(signedIn->group, QStringLiteral("99"));

    // Eight rows are expected in order. There are five failures and a lock row naming its end
    // time. Then comes a failure row for the refused sixth try, which also carries the lock time,
    // and finally the successful sign-in.
    const AuditRow failed { QStringLiteral("登录失败"), admin, QString(), admin };
    QCOMPARE(auditRows(t.db()),
             (QList<AuditRow> { failed,
                                failed,
                                failed,
                                failed,
                                failed,
                                { QStringLiteral("锁定"), admin,
                                  QStringLiteral("锁定到：2026-03-14 09:05:00"), admin },
                                { QStringLiteral("登录失败"), admin,
                                  QStringLiteral("锁定到：2026-03-14 09:05:00"), admin },
                                { QStringLiteral("登录"), admin, QString(), admin } }));
    // The newest row, the highest AuditID, is the sign-in. It records the till passed to signInAt
    // and the signed-in operator's id.
    Query who(t.db(), QStringLiteral("select Till, AdminID from VxrAudit order by AuditID desc"));
    who.exec();
    QVERIFY(who.next());
    QCOMPARE(who.text(QStringLiteral("Till")), till);
    QCOMPARE(who.text(QStringLiteral("AdminID")), signedIn->id);
}
VXR_FAIL_ON_ESCAPE

void TestOperators::lockHoldsOnEveryTill()
try {
    TestDatabase t;
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0)));
    // A second connection to the same database, named "till-2". The count of wrong tries has to be
    // kept in the database, since a new Operators object is built for every try.
    const auto other = t.connectAgain(QStringLiteral("till-2"));
    const QString admin = QStringLiteral("admin");
    // Wrong passwords at two tills in turn count together.
    for (int wrong = 1; wrong <= 4; ++wrong)
        QVERIFY(!Operators(wrong % 2 ? t.db() : *other)
                         .signInAt(admin, QStringLiteral("wrong"), clock, QStringLiteral("t")));
    // The fifth wrong try, made on the second connection, locks the name even though the tries
    // alternated between tills.
    QVERIFY_THROWS_EXCEPTION(
            Refusal,
            Operators(*other).signInAt(admin, QStringLiteral("wrong"), clock, QStringLiteral("t")));
    QVERIFY_THROWS_EXCEPTION(Refusal,
                             Operators(t.db()).signInAt(admin, TestDatabase::adminPassword(), clock,
                                                        QStringLiteral("t")));
    // Another name is not locked.
    addOperator(t, QStringLiteral("sales"), QStringLiteral("sales"), 1);
    // The lock is per name: "sales" still signs in on the other connection.
    QVERIFY(Operators(*other).signInAt(QStringLiteral("sales"), QStringLiteral("sales"), clock,
                                       QStringLiteral("t")));
}
VXR_FAIL_ON_ESCAPE

void TestOperators::wrongPasswordsSentAtOnceLockAtTheFifth()
try {
    TestDatabase t;
    const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0)));
    const QString admin = QStringLiteral("admin");
    const QString lockedMessage =
            QStringLiteral("操作员“admin”连续5次密码错误，已锁定到09:05:00，请到时再试！");

    // Twelve tills send a wrong password for one name at the same moment, each
    // on its own connection.
    constexpr int tries = 12;
    std::vector<QString> outcomes(tries);
    // Each thread opens its own connection first and then waits at the latch. This way all twelve
    // signInAt calls start as close to together as possible.
    std::latch ready(tries);
    std::vector<std::thread> tills;
    for (int i = 0; i < tries; ++i) {
        tills.emplace_back([&, i] {
            try {
                const auto db = t.connectAgain(QStringLiteral("till %1").arg(i));
                ready.arrive_and_wait();
                outcomes[i] = Operators(*db).signInAt(admin, QStringLiteral("wrong"), clock,
                                                      QStringLiteral("t%1").arg(i))
                        ? QStringLiteral("signed in")
                        : QStringLiteral("wrong password");
            } catch (const Refusal &r) {
                outcomes[i] = r.message();
            } catch (const std::exception &e) {
                // Any other exception is kept as its text, so it shows up as a mismatch in the
                // comparison below instead of escaping the thread.
                outcomes[i] = QString::fromUtf8(e.what());
            }
        });
    }
    // All threads must finish before outcomes is read.
    for (std::thread &till : tills)
        till.join();

    // Four are told the password is wrong; the fifth locks the name, and every
    // try beyond the fifth is refused unchecked.
    QStringList told(outcomes.begin(), outcomes.end());
    // Which thread gets which answer varies from run to run, so both lists are sorted. Only the
    // counts are compared: 4 wrong-password answers and 8 lock messages out of 12.
    told.sort();
    QStringList expected;
    for (int i = 0; i < 4; ++i)
        expected << QStringLiteral("wrong password");
    for (int i = 4; i < tries; ++i)
        expected << lockedMessage;
    expected.sort();
    QCOMPARE(told, expected);
    // The right password is refused now too.
    try {
        Operators(t.db()).signInAt(admin, TestDatabase::adminPassword(), clock,
                                   QStringLiteral("t"));
        QFAIL("a locked name signed in");
    } catch (const Refusal &r) {
        QCOMPARE(r.message(), lockedMessage);
    }
}
VXR_FAIL_ON_ESCAPE

void TestOperators::namesSignInAsTheyWereTyped_data()
{
    // The name given when adding. "stored" is what Admin_Name holds after cleaning.
    QTest::addColumn<QString>("typed"); // in the operators list, and the same at sign-in
    QTest::addColumn<QString>("stored");
    QTest::newRow("a blank after") << "sales "
                                   << "sales";
    QTest::newRow("blanks before") << "  sales"
                                   << "sales";
    // A straight apostrophe is stored as a curly one, while "店员" is kept unchanged.
    QTest::newRow("an apostrophe") << "O'Neil"
                                   << "O’Neil";
    QTest::newRow("a tab inside") << "sa\tles"
                                  << "sales";
    QTest::newRow("as it should be") << "店员"
                                     << "店员";
}

void TestOperators::namesSignInAsTheyWereTyped()
try {
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    TestDatabase t;
    const Operators ops(t.db());
    // The login window cleans what is typed there with the same rule.
    const auto signsIn = [&](const QString &name) {
        // Every sign-in uses the password "pw", so only the name decides the outcome.
        return ops.signIn(operatornames::cleaned(name), QStringLiteral("pw")).has_value();
    };
    OperatorEdit added;
    added.name = typed;
    added.password = QStringLiteral("pw");
    const qint64 id = ops.add(added);
    Query kept(t.db(), QStringLiteral("select Admin_Name from Admin where Admin_ID = :id"));
    kept.bind(QStringLiteral(":id"), id).exec();
    QVERIFY(kept.next());
    QCOMPARE(kept.value(QStringLiteral("Admin_Name")).toString(), stored);
    QVERIFY(signsIn(typed));

    // Renamed in the list: the same.
    OperatorEdit renamed;
    // The trailing blank is cleaned away on rename. renamed sets no password, yet the test expects
    // "pw" to keep working afterwards.
    renamed.name = typed + QStringLiteral("2 ");
    ops.change(id, renamed);
    QVERIFY(signsIn(typed + QStringLiteral("2")));
    QVERIFY(!signsIn(typed));

    // And by the operator's own change of name and password.
    QVERIFY(ops.changeOwn(id, QStringLiteral(" ") + typed, QStringLiteral("pw")));
    QVERIFY(signsIn(typed));
    // After all three paths, no stored name is left that nobody could sign in with.
    QVERIFY(operatornames::unusable(t.db()).isEmpty());
}
VXR_FAIL_ON_ESCAPE

void TestOperators::namesNobodyCanSignInWithAreFound()
try {
    TestDatabase t;
    // Kept by older programs as typed.
    for (const QString &name :
         { QStringLiteral("sales "), QStringLiteral("店员"), QStringLiteral("O'Neil"),
           QStringLiteral(" boss"), QStringLiteral("a\u0001b") })
        addOperator(t, name, QStringLiteral("pw"), 1);
    const auto names = [&] {
        QStringList kept;
        Query q(t.db(), QStringLiteral("select Admin_Name from Admin order by Admin_ID"));
        q.exec();
        while (q.next())
            kept << q.value(QStringLiteral("Admin_Name")).toString();
        return kept;
    };
    const QStringList before = names();
    // Only names whose cleaned form differs are listed, in Admin_ID order and wrapped in 「」, with
    // the control character U+0001 shown as ␁. "店员" is already clean and is left out.
    QCOMPARE(operatornames::unusable(t.db()),
             QStringList({ QStringLiteral("「sales 」"), QStringLiteral("「O'Neil」"),
                           QStringLiteral("「 boss」"), QStringLiteral("「a␁b」") }));
    // Finding these names reports them only: the stored rows are unchanged.
    QCOMPARE(names(), before);
}
VXR_FAIL_ON_ESCAPE

void TestOperators::defaultOperatorStandsWhileItSignsIn()
try {
    TestDatabase t;
    const Operators ops(t.db());
    // The check is true while an operator named admin signs in with the password admin.
    QVERIFY(ops.defaultOperatorStands());
    const qint64 admin = idOf(t, QStringLiteral("admin"), 99).toLongLong();
    // Changing only the password makes the check false.
    QVERIFY(ops.changeOwn(admin, QStringLiteral("admin"), QStringLiteral("secret")));
    QVERIFY(!ops.defaultOperatorStands());
    // Renaming while setting the password back to admin also leaves it false, so both the name and
    // the password count.
    QVERIFY(ops.changeOwn(admin, QStringLiteral("owner"), QStringLiteral("admin")));
    QVERIFY(!ops.defaultOperatorStands());
    // Another operator named admin with that password: the hint is true again.
    addOperator(t, QStringLiteral("admin"), QStringLiteral("admin"), 1);
    // A different row in group 1 named admin with password admin makes it true again, so the check
    // is not tied to the original row.
    QVERIFY(ops.defaultOperatorStands());
}
VXR_FAIL_ON_ESCAPE

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
