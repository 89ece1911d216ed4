// What the member register and the postings on a card leave in the audit trail:
// a new card, an edit field by field, a deletion, a top-up, a redemption; and
// neither row nor change when the row cannot be written.

#include "AuditRows.h"
#include "ShopFixture.h"
#include "data/DbError.h"
#include "data/Members.h"
#include "data/Query.h"
#include "members/MemberRegister.h"
#include "members/Redemption.h"
#include "members/TopUp.h"

#include <QTest>

#include <functional>

using namespace vxr;
using namespace vxr::test;

namespace {

using Change = std::function<void(ShopFixture &)>;

// Checks that each kind of change to a member leaves exactly one audit row, with the expected
// kind, card, detail text and operator. Each data row carries a Change callback. The test runs it
// twice, each time on a fresh ShopFixture: once normally, comparing auditRows with the single
// expected row, and once with inserts into VxrAudit failing. In the failing run the change must
// throw DbError, and a text snapshot of User_Info taken by members() must be the same before and
// after. fieldsOf and memberId read the fixture's existing members, so an edit starts from the
// stored values and changes only what the row sets.
qint64 memberId(ShopFixture &f, const QString &card)
{
    return Members(f.db()).byCard(card)->id;
}

// The operator signed in at the fixture's till.
Cashier atTill()
{
    // The operator handed to TopUp and Redemption; its name matches the admin that every expected
    // row names.
    Cashier admin;
    admin.adminId = 1;
    admin.adminName = QStringLiteral("admin");
    return admin;
}

// The member as the edit window hands it back unchanged.
MemberFields fieldsOf(ShopFixture &f, const QString &card)
{
    // Copies every stored field, so an update built from this result changes only the fields a
    // data row sets afterwards.
    const MemberCard m = *Members(f.db()).byCard(card);
    MemberFields fields;
    fields.card = m.card;
    fields.name = m.name;
    fields.sex = m.sex;
    // The birthday comes back as text. Its first ten characters are the ISO date, and text that
    // does not parse gives an invalid QDate.
    fields.birthday = QDate::fromString(m.birthday.left(10), Qt::ISODate);
    fields.tel = m.tel;
    fields.mobile = m.mobile;
    fields.address = m.address;
    fields.work = m.work;
    fields.likeColor = m.likeColor;
    fields.wenhua = m.wenhua;
    fields.size = m.size;
    fields.yaowei = m.yaowei;
    fields.other = m.other;
    return fields;
}

QString members(ShopFixture &f)
{
    // Renders the member rows as one text, ordered by id and including stored value and points. A
    // top-up, redemption, edit or deletion that was not rolled back then shows as a difference
    // between snapshots.
    Query q(f.db(),
            QStringLiteral("select User_Card, User_Name, User_Mobi, User_Work, User_Brithday, "
                           "User_ChuZhi, User_Num from User_Info order by User_ID"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << QStringList { q.text(QStringLiteral("User_Card")),
                              q.text(QStringLiteral("User_Name")),
                              q.text(QStringLiteral("User_Mobi")),
                              q.text(QStringLiteral("User_Work")),
                              q.text(QStringLiteral("User_Brithday")),
                              q.money(QStringLiteral("User_ChuZhi")).toGeneralText(),
                              q.money(QStringLiteral("User_Num")).toGeneralText() }
                        .join(QLatin1Char('|'));
    return rows.join(QLatin1Char('\n'));
}

} // namespace

class TestMembersAudit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changeLeavesOneRow_data();
    void changeLeavesOneRow();
};

void TestMembersAudit::changeLeavesOneRow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<AuditRow>("expected");

    const QString admin = QStringLiteral("admin");
    // Creating a card records only the name in the detail, under the new card number.
    QTest::newRow("card created") << Change([](ShopFixture &f) {
        MemberFields m;
        m.card = QStringLiteral("9001");
        m.name = QStringLiteral("新会员");
        m.sex = QStringLiteral("女");
        MemberRegister(f.db()).create(m);
    })
                                  << AuditRow { QStringLiteral("新建会员卡"),
                                                QStringLiteral("9001"),
                                                QStringLiteral("姓名：新会员"), admin };
    // The detail lists birthday, mobile and work in that order, although the code sets mobile,
    // work, then birthday; so the order comes from the register, not from the edit. Each part
    // reads old → new, with the fixture's values on the left, and the parts are joined by ；.
    QTest::newRow("edited field by field")
            << Change([](ShopFixture &f) {
                   MemberFields m = fieldsOf(f, QStringLiteral("8001"));
                   m.mobile = QStringLiteral("13900000009");
                   m.work = QStringLiteral("校长");
                   m.birthday = QDate(1985, 3, 21);
                   MemberRegister(f.db()).update(memberId(f, QStringLiteral("8001")), m);
               })
            << AuditRow { QStringLiteral("修改会员"), QStringLiteral("8001"),
                          QStringLiteral("生日：1985-03-12 → 1985-03-21；"
                                         "手机：13800000001 → 13900000009；职业：教师 → 校长"),
                          admin };
    // A renumbered card is filed under its old number 8002, with the new number shown in the
    // detail.
    QTest::newRow("card number changed")
            << Change([](ShopFixture &f) {
                   MemberFields m = fieldsOf(f, QStringLiteral("8002"));
                   m.card = QStringLiteral("8102");
                   MemberRegister(f.db()).update(memberId(f, QStringLiteral("8002")), m);
               })
            << AuditRow { QStringLiteral("修改会员"), QStringLiteral("8002"),
                          QStringLiteral("卡号：8002 → 8102"), admin };
    // 8001 has 300 of stored value and 120 points.
    QTest::newRow("topped up in cash")
            << Change([](ShopFixture &f) {
                   // No tender is passed, and the detail names cash. It records the balance after
                   // the top-up: 300 + 50 = 350.
                   TopUp(f.db()).add(memberId(f, QStringLiteral("8001")), Money::fromWhole(50),
                                     atTill());
               })
            << AuditRow { QStringLiteral("充值"), QStringLiteral("8001"),
                          QStringLiteral("金额：50；支付方式：现金；余额：350"), admin };
    QTest::newRow("topped up by another tender")
            << Change([](ShopFixture &f) {
                   // The first tender the fixture offers is the bank card the expected detail
                   // names. The balance becomes 300 + 12.5 = 312.5, written without trailing
                   // zeros.
                   const QList<Tender> offered = Tenders(f.db()).offered();
                   QVERIFY(!offered.isEmpty());
                   TopUp(f.db()).add(memberId(f, QStringLiteral("8001")), *Money::parse(u"12.5"),
                                     atTill(), offered.first());
               })
            << AuditRow { QStringLiteral("充值"), QStringLiteral("8001"),
                          QStringLiteral("金额：12.5；支付方式：银行卡；余额：312.5"), admin };
    QTest::newRow("points redeemed with cash added")
            << Change([](ShopFixture &f) {
                   // The value 30 is the 20 points plus the 10 cash added. The detail records the
                   // goods, the points and the cash, but not the value.
                   RedemptionRequest r;
                   r.memberId = memberId(f, QStringLiteral("8001"));
                   r.card = QStringLiteral("8001");
                   r.goods = QStringLiteral("围巾");
                   r.value = Money::fromWhole(30);
                   r.points = Money::fromWhole(20);
                   r.cash = Money::fromWhole(10);
                   r.admin = QStringLiteral("admin");
                   Redemption(f.db()).redeem(r, atTill());
               })
            << AuditRow { QStringLiteral("兑分"), QStringLiteral("8001"),
                          QStringLiteral("物品：围巾；积分：20；加现金：10"), admin };
    QTest::newRow("deleted, its balances written off")
            << Change([](ShopFixture &f) {
                   // remove returns true when a member is deleted. 8004's stored value of 520.5
                   // and its 310 points appear in the detail as written off.
                   QVERIFY(MemberRegister(f.db()).remove(memberId(f, QStringLiteral("8004"))));
               })
            << AuditRow { QStringLiteral("删除会员"), QStringLiteral("8004"),
                          QStringLiteral("储值核销：520.5；积分核销：310"), admin };
}

// Each change runs twice, each time on a fresh fixture: once to see its single audit row, and once
// with the audit table refusing inserts.
void TestMembersAudit::changeLeavesOneRow()
{
    QFETCH(Change, change);
    QFETCH(AuditRow, expected);
    {
        ShopFixture f;
        change(f);
        // Exactly one row is expected: the change must write no audit row beyond the one expected.
        QCOMPARE(auditRows(f.db()), QList<AuditRow> { expected });
    }
    {
        // The trail cannot be written: the member stays as they were.
        ShopFixture f;
        const QString before = members(f);
        // From here on every insert into VxrAudit fails, so the change's own audit write throws
        // DbError.
        f.t.failInsertsInto(QStringLiteral("VxrAudit"));
        QVERIFY_THROWS_EXCEPTION(DbError, change(f));
        f.t.allowInserts(QStringLiteral("VxrAudit"));
        // The members read the same as before, so the change and its audit row are written
        // together or not at all.
        QCOMPARE(members(f), before);
        QCOMPARE(auditRows(f.db()).size(), 0);
    }
}

QTEST_GUILESS_MAIN(TestMembersAudit)
#include "tst_members_audit.moc"
