// Operator sign-in and the operator's own name and password change, on the
// database alone.

#include "TestDatabase.h"
#include "admin/Operators.h"
#include "data/PasswordHash.h"
#include "data/Query.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

class TestOperators : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstOperatorWhosePasswordVerifiesWins();
    void changeOwnStoresNameAndHash();
};

namespace {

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
{
    TestDatabase t;
    // Two operators share a name; the password decides which one signs in.
    addOperator(t, QStringLiteral("shared"), QStringLiteral("one"), 1);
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
    QVERIFY(!ops.signIn(QStringLiteral("Shared"), QStringLiteral("one")));
    // The stored hash itself is no password.
    Query hash(t.db(), QStringLiteral("select Admin_Pwd from Admin where Admin_Name = 'admin'"));
    hash.exec();
    QVERIFY(hash.next());
    QVERIFY(!ops.signIn(QStringLiteral("admin"), hash.text(QStringLiteral("Admin_Pwd"))));
}

void TestOperators::changeOwnStoresNameAndHash()
{
    TestDatabase t;
    addOperator(t, QStringLiteral("other"), QStringLiteral("other"), 1);
    const Operators ops(t.db());
    const qint64 id = idOf(t, QStringLiteral("admin"), 99).toLongLong();

    QVERIFY(ops.changeOwn(id, QStringLiteral("boss’s"), QStringLiteral("new’pw")));
    QVERIFY(!ops.signIn(QStringLiteral("admin"), QStringLiteral("admin")));
    const auto signedIn = ops.signIn(QStringLiteral("boss’s"), QStringLiteral("new’pw"));
    QVERIFY(signedIn);
    QCOMPARE(signedIn->id, QString::number(id));

    Query row(t.db(),
              QStringLiteral("select Admin_Pwd, Admin_Group from Admin where Admin_ID = :id"));
    row.bind(QStringLiteral(":id"), id).exec();
    QVERIFY(row.next());
    QVERIFY(row.text(QStringLiteral("Admin_Pwd")).startsWith(QStringLiteral("$argon2id$")));
    QCOMPARE(row.text(QStringLiteral("Admin_Group")), QStringLiteral("99"));
    // The other operator is untouched.
    QVERIFY(ops.signIn(QStringLiteral("other"), QStringLiteral("other")));

    QVERIFY(!ops.changeOwn(id + 100, QStringLiteral("ghost"), QStringLiteral("x")));
    QVERIFY(!ops.signIn(QStringLiteral("ghost"), QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
