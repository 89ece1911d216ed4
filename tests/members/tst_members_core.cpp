// The member register, top-up and redemption on a real database: the rows they
// write, the refusals that write nothing, and two tills working at once.

#include "EscapedExceptions.h"
#include "Outage.h"
#include "TestDatabase.h"
#include "TestMoney.h"
#include "TwoTills.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/InputChecks.h"
#include "data/Members.h"
#include "data/MobileNumbers.h"
#include "data/PagedQueryModel.h"
#include "data/PostingMark.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/RowCounts.h"
#include "data/Schema.h"
#include "data/Texts.h"
#include "data/Transaction.h"
#include "data/UserError.h"
#include "members/MemberEntry.h"
#include "members/MemberRegister.h"
#include "members/Redemption.h"
#include "members/TopUp.h"

#include <QSqlQuery>
#include <QTest>

#include <atomic>

using namespace vxr;
using namespace vxr::test;

namespace {

// Exercises the member register, top-ups and redemptions against a TestDatabase on SQLite or
// PostgreSQL. It checks the rows they write, the refusals that leave the tables untouched, and
// runs where two tills work at once through onTwoTillsAtOnce. Helpers build fully filled
// MemberFields that each get a mobile of their own, read a single value back through a query whose
// column is named v, and read a PagedQueryModel's grid whole. Dialect checks choose each engine's
// SQL wherever triggers, index catalogues or query plans differ. Most test functions are function
// try-blocks closed by VXR_FAIL_ON_ESCAPE, which supplies the handler for exceptions escaping the
// body.
QStringList words(const char *utf8)
{
    return QString::fromUtf8(utf8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The single value, named v, of a query's first row.
QVariant value(const Database &db, const QString &sql)
{
    // Returns a null QVariant when the query has no row; callers convert it, so an empty result
    // reads as 0, an empty text or an invalid date.
    Query q(db, sql);
    q.exec();
    if (!q.next())
        return {};
    return q.value(QStringLiteral("v"));
}

qint64 count(const Database &db, const QString &table)
{
    // The table text is appended as it is, so a caller may follow the table name with a where
    // clause, as the top-up tests do with User_Ledger.
    return value(db, QStringLiteral("select count(*) as v from ") + table).toLongLong();
}

Money moneyFrom(const Database &db, const QString &sql)
{
    return Money::fromVariant(value(db, sql));
}

// A mobile number of its own for every member made here, as the register
// refuses one that another member has.
QString freshMobile()
{
    // The counter is static for the whole run, and atomic because the two-till tests call person()
    // from two threads at once. The first number made is 13900000001: 139 followed by the count
    // padded to eight digits.
    static std::atomic<int> made = 0;
    return QStringLiteral("139%1").arg(++made, 8, 10, QLatin1Char('0'));
}

MemberFields person(const QString &card, const QString &name)
{
    // Every field is filled, and the memo has a line break, so a round trip through create shows
    // each column being written.
    MemberFields f;
    f.card = card;
    f.name = name;
    f.sex = QStringLiteral("女");
    f.birthday = QDate(1990, 5, 6);
    f.tel = QStringLiteral("0571-1234567");
    f.mobile = freshMobile();
    f.address = QStringLiteral("本市解放路8号");
    f.work = QStringLiteral("教师");
    f.likeColor = QStringLiteral("红色");
    f.wenhua = QStringLiteral("本科");
    f.size = QStringLiteral("M");
    f.yaowei = QStringLiteral("2尺1");
    f.other = QStringLiteral("第一行\n第二行");
    return f;
}

// A column of a grid, top to bottom, the whole result read.
QStringList columnOf(PagedQueryModel &model, const QString &title)
{
    // The model reads in pages, so without fetchAll rowCount would stop at the first page of 200
    // rows.
    model.fetchAll();
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row, model.columnOf(title))).toString();
    return values;
}

QStringList titlesOf(const PagedQueryModel &model)
{
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Every change of a member's points fails from now on, as a broken disk would
// make it; a statement that leaves the points as they are still passes.
void failPointChanges(TestDatabase &t)
{
    // Only a statement that changes User_Num aborts; an update that leaves the points equal
    // passes, so other writes to the member row still work.
    if (t.db().dialect().isSqlite()) {
        t.exec(QStringLiteral("CREATE TRIGGER vxr_fail_points BEFORE UPDATE OF User_Num ON "
                              "User_Info WHEN NEW.User_Num <> OLD.User_Num BEGIN SELECT "
                              "RAISE(ABORT, 'injected failure'); END"));
    } else {
        // PostgreSQL needs the raising function to exist before a trigger can call it. CREATE OR
        // REPLACE allows for it already being there on the shared server.
        t.exec(QStringLiteral("CREATE OR REPLACE FUNCTION vxr_fail_points() RETURNS trigger AS $$ "
                              "BEGIN RAISE EXCEPTION 'injected failure'; END $$ LANGUAGE plpgsql"));
        // IS DISTINCT FROM also fires when the points change to or from NULL.
        t.exec(QStringLiteral("CREATE TRIGGER vxr_fail_points BEFORE UPDATE ON User_Info FOR EACH "
                              "ROW WHEN (NEW.User_Num IS DISTINCT FROM OLD.User_Num) EXECUTE "
                              "FUNCTION vxr_fail_points()"));
    }
}

RedemptionRequest redemptionOf(qint64 memberId, const char *value, const char *points,
                               const char *cash)
{
    // Card, name, goods, memo and operator are always the same; only the member id and the three
    // amounts vary between calls.
    RedemptionRequest r;
    r.memberId = memberId;
    r.card = QStringLiteral("8001");
    r.name = QStringLiteral("张丽");
    r.goods = QStringLiteral("围巾");
    r.value = money(value);
    r.points = money(points);
    r.cash = money(cash);
    r.memo = QStringLiteral("生日礼");
    r.admin = QStringLiteral("admin");
    return r;
}

} // namespace

class TestMembersCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createdMemberTakesTheDefaults();
    void cardsAreUnique();
    void apostrophesAreStoredCurlyAndFoundAgain();
    void cardsThatCannotBeStoredAsTypedAreRefused_data();
    void cardsThatCannotBeStoredAsTypedAreRefused();
    void nameContains_data();
    void nameContains();
    void nameSearchFollowsChanges();
    void twoCharactersFindTheSameMembers_data();
    void twoCharactersFindTheSameMembers();
    void memberCountFollowsEveryWriter();
    void listEndReadsTheKeptCount();
    void twoTillsCountTheirNewMembers();
    void birthdays_data();
    void birthdays();
    void overLongTextsAreRefused();
    void deletingKeepsSalesAndRedemptions();
    void memberListOrderingsAndTitles();
    void memberListOpensWithoutReadingEveryMember();
    void salesNewestFirstWithTheirLines();
    void twoTillsRegisteringTheSameCards();
    void topUpAddsExactly();
    void topUpRefusals();
    void twoTillsTopUpTheSameCard();
    void topUpTriedAgainIsAddedOnce();
    void topUpCutOffByALostConnectionIsAddedOnce();
    void redemptionWritesRecordAndDeducts();
    void refusedOrFailingRedemptionWritesNothing_data();
    void refusedOrFailingRedemptionWritesNothing();
    void anotherTillUsedThePointsSinceTheLookup();
    void twoTillsRedeemAtOnce();
    void threshold_data();
    void threshold();
    void upgradeAddsTheMemberIndexes();
    void cardOrMobile_data();
    void cardOrMobile();
    void mobilesAreUnique();
    void twoTillsRegisteringTheSameMobiles();
    void upgradeAddsTheMobileIndex();
    void mobilesAreStoredCleaned_data();
    void mobilesAreStoredCleaned();
    void aNumberTypedAnotherWayIsTaken();
    void sharedMobilesAreFoundCleaned();
    void upgradeAddsTheCleanedMobileIndex();
};

// The stored row is read back column by column. The balances start at zero, and the input date is
// set by create itself.
void TestMembersCore::createdMemberTakesTheDefaults()
try {
    TestDatabase t;
    const MemberRegister reg(t.db());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const qint64 id = reg.create(person(QStringLiteral("9001"), QStringLiteral("张三")));
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);

    Query q(t.db(), QStringLiteral("select * from User_Info where User_ID = :id"));
    q.bind(QStringLiteral(":id"), id).exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("User_Card")), QStringLiteral("9001"));
    QCOMPARE(q.text(QStringLiteral("User_Name")), QStringLiteral("张三"));
    QCOMPARE(q.text(QStringLiteral("User_Sex")), QStringLiteral("女"));
    QCOMPARE(Dialect::toDate(q.value(QStringLiteral("User_Brithday"))), QDate(1990, 5, 6));
    QCOMPARE(q.text(QStringLiteral("User_LikeColor")), QStringLiteral("红色"));
    QCOMPARE(q.text(QStringLiteral("User_Wenhua")), QStringLiteral("本科"));
    QCOMPARE(q.value(QStringLiteral("User_Other")).toString(), QStringLiteral("第一行\n第二行"));
    QCOMPARE(q.money(QStringLiteral("User_Num")), Money());
    QCOMPARE(q.money(QStringLiteral("User_MoneyAll")), Money());
    QCOMPARE(q.money(QStringLiteral("User_ChuZhi")), Money());
    // The input date must fall within the two seconds around the call, with one more second
    // allowed before it.
    const QDateTime created = q.dateTime(QStringLiteral("User_InputDate"));
    QVERIFY2(created >= before.addSecs(-1) && created <= after, qPrintable(created.toString()));

    // Without a birthday the column stays empty; a year of two digits is that year.
    MemberFields undated = person(QStringLiteral("9002"), QStringLiteral("李四"));
    // An invalid QDate stores NULL rather than some default date.
    undated.birthday = QDate();
    const qint64 second = reg.create(undated);
    QVERIFY(value(t.db(),
                  QStringLiteral("select User_Brithday as v from User_Info where User_ID = %1")
                          .arg(second))
                    .isNull());
    // QDate(85, 1, 1) is the year 85 itself; it is stored and read back without being moved to
    // 1985.
    undated.birthday = QDate(85, 1, 1);
    reg.update(second, undated);
    QCOMPARE(Dialect::toDate(value(
                     t.db(),
                     QStringLiteral("select User_Brithday as v from User_Info where User_ID = %1")
                             .arg(second))),
             QDate(85, 1, 1));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::cardsAreUnique()
try {
    // Creating and updating refuse a taken card with different messages, but both point at the
    // card field.
    TestDatabase t;
    const MemberRegister reg(t.db());
    const qint64 first = reg.create(person(QStringLiteral("9001"), QStringLiteral("张三")));
    try {
        reg.create(person(QStringLiteral("9001"), QStringLiteral("王五")));
        QFAIL("a card that exists was registered again");
    } catch (const MemberRefusal &e) {
        QCOMPARE(e.message(), QStringLiteral("此卡号已存在！"));
        QCOMPARE(e.field(), MemberField::Card);
    }
    // The refused create wrote nothing, so only the first member exists.
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 1);

    const qint64 second = reg.create(person(QStringLiteral("9002"), QStringLiteral("李四")));
    try {
        reg.update(second, person(QStringLiteral("9001"), QStringLiteral("李四")));
        QFAIL("the card of another member was taken");
    } catch (const MemberRefusal &e) {
        QCOMPARE(e.message(), QStringLiteral("已经卡号已经存在，不能重复，请换一个！"));
        QCOMPARE(e.field(), MemberField::Card);
    }
    // cardHeldByAnother(card, id) ignores the member with that id. 9001 is held by someone other
    // than the second member, but by no one other than the first.
    QVERIFY(reg.cardHeldByAnother(QStringLiteral("9001"), second));
    QVERIFY(!reg.cardHeldByAnother(QStringLiteral("9001"), first));

    // A member keeps their own card; points, spending, stored value and the
    // input date are not the edit's to change.
    t.exec(QStringLiteral("update User_Info set User_Num = 12.5, User_MoneyAll = 300, User_ChuZhi "
                          "= 45.25 where User_ID = %1")
                   .arg(first));
    // The balances set directly in the table and the input date read here must survive an update
    // that writes only what MemberFields carries.
    const QVariant created =
            value(t.db(),
                  QStringLiteral("select User_InputDate as v from User_Info where User_ID = %1")
                          .arg(first));
    MemberFields changed = person(QStringLiteral("9001"), QStringLiteral("张三"));
    changed.tel = QStringLiteral("88888888");
    reg.update(first, changed);
    Query q(t.db(), QStringLiteral("select * from User_Info where User_ID = :id"));
    q.bind(QStringLiteral(":id"), first).exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("User_Tel")), QStringLiteral("88888888"));
    QCOMPARE(q.money(QStringLiteral("User_Num")), money("12.5"));
    QCOMPARE(q.money(QStringLiteral("User_MoneyAll")), money("300"));
    QCOMPARE(q.money(QStringLiteral("User_ChuZhi")), money("45.25"));
    QCOMPARE(q.value(QStringLiteral("User_InputDate")), created);

    // After the removal the id names nobody, so an update is refused with Refusal and only the
    // second member remains.
    QVERIFY(reg.remove(first));
    QVERIFY_THROWS_EXCEPTION(Refusal, reg.update(first, changed));
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 1);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::apostrophesAreStoredCurlyAndFoundAgain()
try {
    // checkNewMember trims the typed card and turns each straight apostrophe into ’; the name and
    // address are treated the same way.
    TestDatabase t;
    const MemberRegister reg(t.db());
    MemberEntry entry;
    entry.card = QStringLiteral(" A'1 ");
    entry.name = QStringLiteral("O'Neil's");
    entry.sex = QStringLiteral("男");
    entry.address = QStringLiteral("King's Road");
    const qint64 id = reg.create(checkNewMember(entry));

    QCOMPARE(value(t.db(), QStringLiteral("select User_Card as v from User_Info")).toString(),
             QStringLiteral("A’1"));
    QCOMPARE(value(t.db(), QStringLiteral("select User_Name as v from User_Info")).toString(),
             QStringLiteral("O’Neil’s"));
    QCOMPARE(value(t.db(), QStringLiteral("select User_Address as v from User_Info")).toString(),
             QStringLiteral("King’s Road"));

    const Members members(t.db());
    // Lookups go through cleanTyped, so the card typed with either sign finds the stored ’ form,
    // and the name fragment O'N becomes O’N before the search.
    QCOMPARE(members.byCard(cleanTyped(QStringLiteral("A'1")))->id, id);
    QCOMPARE(members.byCard(cleanTyped(QStringLiteral("A’1")))->id, id);
    QCOMPARE(members.newestNamed(cleanTyped(QStringLiteral("O'N")))->id, id);
    // A memo is cleaned the same way but keeps its line breaks.
    QCOMPARE(cleanTypedMemo(QStringLiteral("  a'b\r\n\tc  \n")), QStringLiteral("a’b\nc"));
    // Typed with the apostrophe or the curly sign, it is one card.
    entry.card = QStringLiteral("A’1");
    QVERIFY_THROWS_EXCEPTION(MemberRefusal, reg.create(checkNewMember(entry)));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::cardsThatCannotBeStoredAsTypedAreRefused_data()
{
    QTest::addColumn<QString>("card");
    // Each would be stored (or looked up) as another card that looks the same.
    QTest::newRow("half an emoji, next to ab?") << QStringLiteral("ab") + QChar(0xd83d);
    QTest::newRow("byte-order mark in front") << QStringLiteral("\uFEFF8001");
    QTest::newRow("NUL inside") << QStringLiteral("80") + QChar(0) + QStringLiteral("01");
    QTest::newRow("NUL at the end") << QStringLiteral("8001") + QChar(0);
}

void TestMembersCore::cardsThatCannotBeStoredAsTypedAreRefused()
try {
    QFETCH(QString, card);
    TestDatabase t;
    const MemberRegister reg(t.db());
    // ab? and 8001 are the cards that the bad entries would be mistaken for once their unstorable
    // characters were dropped or replaced.
    reg.create(person(QStringLiteral("ab?"), QStringLiteral("张三")));
    reg.create(person(QStringLiteral("8001"), QStringLiteral("李四")));
    MemberEntry entry;
    entry.card = card;
    entry.name = QStringLiteral("王五");
    entry.sex = QStringLiteral("男");
    try {
        reg.create(checkNewMember(entry));
        QFAIL("a card that cannot be stored as typed was registered");
    } catch (const MemberRefusal &e) {
        // Every row gets the same refusal on the card field, and the count stays at the two
        // members made above.
        QCOMPARE(e.message(), unreadableCardMessage());
        QCOMPARE(e.field(), MemberField::Card);
    }
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 2);
    // Looked up, it finds nobody: it is refused before the lookup.
    QVERIFY_THROWS_EXCEPTION(Refusal, cleanCard(card));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::nameContains_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("cards");

    // Members N1 … N8 are registered in this order; newest first.
    QTest::newRow("one character") << "丽" << words("N3 N2 N1");
    // 张%丽 matches 张丽 and 张小丽 but not 王丽丽. The typed % and _ act as wildcards, while the names
    // 100%棉, a_b and a\b registered in nameContains hold them literally.
    QTest::newRow("percent is any run") << "张%丽" << words("N2 N1");
    QTest::newRow("underscore is one character") << "张_丽" << words("N2");
    QTest::newRow("letter case does not count") << "ann" << words("N5 N4");
    QTest::newRow("percent alone finds all") << "%" << words("N8 N7 N6 N5 N4 N3 N2 N1");
    // _b stands for any one character before b, so it matches a_b and a\b; 100%棉 has no b.
    QTest::newRow("underscore then b") << "_b" << words("N8 N7");
    // A backslash is not an escape character here; it matches only a\b.
    QTest::newRow("backslash is itself") << "\\" << words("N8");
    // The quote is passed as a value, so this text matches no name and causes no error.
    QTest::newRow("apostrophe is a value") << "x' or '1'='1" << QStringList();
    QTest::newRow("nobody") << "赵" << QStringList();
    // Three characters in a row go through the name index first; the rows found
    // must be the same as by the comparison alone.
    QTest::newRow("whole name") << "张小丽" << words("N2");
    QTest::newRow("three in a row, any case") << "LEE" << words("N4");
    QTest::newRow("three in a row then a wildcard") << "ann%e" << words("N4");
    QTest::newRow("three in a row across a space") << "n l" << words("N4");
    QTest::newRow("three in a row, nobody") << "张大丽" << QStringList();
    // Two characters go through the pairs of names on the server: again the
    // same rows as by the comparison alone.
    QTest::newRow("two in a row") << "张丽" << words("N1");
    // 丽丽 occurs only in 王丽丽. The row "two at a name's end" uses the same data, named for where the
    // pair stands.
    QTest::newRow("two of the same") << "丽丽" << words("N3");
    QTest::newRow("two in a row, any case") << "AN" << words("N5 N4");
    QTest::newRow("two across a space") << " l" << words("N4");
    QTest::newRow("two in a row, nobody") << "丽张" << QStringList();
    QTest::newRow("two across surname and given name") << "张小" << words("N2");
    QTest::newRow("two at a name's end") << "丽丽" << words("N3");
    // nn occurs once in Ann Lee and once in anna, giving two members, newest first.
    QTest::newRow("two in two members") << "nn" << words("N5 N4");
}

void TestMembersCore::nameSearchFollowsChanges()
try {
    // Renaming and removing must keep the name search up to date. After that the name index is
    // taken away and rebuilt by schema::upgrade.
    TestDatabase t;
    const MemberRegister reg(t.db());
    const qint64 first = reg.create(person(QStringLiteral("C1"), QStringLiteral("欧阳明月")));
    const qint64 second = reg.create(person(QStringLiteral("C2"), QStringLiteral("司马光明")));

    // Each search uses a fresh model and reads the card column whole.
    auto found = [&](const char *fragment) {
        PagedQueryModel model;
        reg.showMembersNamed(model, QString::fromUtf8(fragment));
        return columnOf(model, QStringLiteral("卡号"));
    };
    MemberFields renamed = person(QStringLiteral("C1"), QStringLiteral("诸葛明月"));
    reg.update(first, renamed);
    // After the rename, fragments of the old name find nothing, in both three-character and
    // two-character form.
    QCOMPARE(found("欧阳明"), QStringList());
    QCOMPARE(found("诸葛明"), words("C1"));
    QCOMPARE(found("欧阳"), QStringList());
    QCOMPARE(found("诸葛"), words("C1"));
    QVERIFY(reg.remove(second));
    QCOMPARE(found("司马光"), QStringList());
    QCOMPARE(found("司马"), QStringList());

    // A register written before the index existed: the upgrade indexes every name,
    // and members written behind the program's back are found as well.
    if (t.db().dialect().isSqlite()) {
        // On SQLite, the triggers and the VxrMemberName table are dropped, leaving the register as
        // it was before the index existed.
        for (const char *sql : { "drop trigger VxrMemberName_ai", "drop trigger VxrMemberName_ad",
                                 "drop trigger VxrMemberName_au", "drop table VxrMemberName" })
            t.exec(QString::fromUtf8(sql));
    } else {
        // Tests share one server database, where another test may be adding the
        // extension at this moment; the index is then left out, which only slows.
        t.exec(QStringLiteral("drop index if exists ix_user_info_name_trgm"));
    }
    // The version is set back to 5, then a member is written by SQL alone while nothing maintains
    // the index.
    t.exec(QStringLiteral("update VxrSchema set Version = 5"));
    t.exec(QStringLiteral(
            "insert into User_Info (User_Card, User_Name) values ('C3', '上官明月')"));
    // upgrade returns the version it started from, here 5.
    QCOMPARE(schema::upgrade(t.db()), 5);
    // C3, written while no index was kept, is found, so the upgrade indexed existing names. The
    // order is newest first: C3, then C1.
    QCOMPARE(found("明月"), words("C3 C1"));
    QCOMPARE(found("上官明"), words("C3"));
    // A member inserted by SQL after the upgrade is found too, so the index follows writes that
    // bypass MemberRegister.
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('C4', '上官明')"));
    QCOMPARE(found("上官明"), words("C4 C3"));
    QCOMPARE(found("上官"), words("C4 C3"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::twoCharactersFindTheSameMembers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("cards");

    // The register of twoCharactersFindTheSameMembers, newest first.
    QTest::newRow("Latin, any case") << "Ma" << words("P7 P4 P3 P1");
    // Ma matches Mary, EMMA, Anna Marx and the long P7 name ending in ma尾巴; "a M" spans the blank
    // in Anna Marx only.
    QTest::newRow("across two words") << "a M" << words("P4");
    // 欧阳 and 明月 find both P2 and P6, named 欧阳明月: one registered by the program, one written by
    // SQL.
    QTest::newRow("Chinese across surname and name") << "欧阳" << words("P6 P2");
    QTest::newRow("Chinese, later in the name") << "明月" << words("P6 P5 P2");
    // 7x lies inside x7x.
    QTest::newRow("digits and a letter") << "7x" << words("P8");
    QTest::newRow("only at the end of a long name") << "尾巴" << words("P7");
    QTest::newRow("a pair no member has") << "月欧" << QStringList();
    // A pair that starts with a letter outside ASCII is found like any other.
    QTest::newRow("a letter beyond Latin") << "Éc" << words("P9");
}

void TestMembersCore::twoCharactersFindTheSameMembers()
try {
    QFETCH(QString, typed);
    QFETCH(QStringList, cards);

    TestDatabase t;
    const MemberRegister reg(t.db());
    reg.create(person(QStringLiteral("P1"), QStringLiteral("Mary")));
    reg.create(person(QStringLiteral("P2"), QStringLiteral("欧阳明月")));
    reg.create(person(QStringLiteral("P3"), QStringLiteral("EMMA")));
    // Written behind the program's back, among them (on SQLite, which does not
    // hold a column to its length) a name far longer than the program takes,
    // the pair only at its end.
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values "
                          "('P4', 'Anna Marx'), ('P5', '王明月'), ('P6', '欧阳明月')"));
    // P7's name is bound as a parameter: 300 m's on SQLite, which keeps the whole text, or 10 on
    // PostgreSQL, followed by a尾巴. The pair 尾巴 appears only at its end.
    Query(t.db(), QStringLiteral("insert into User_Info (User_Card, User_Name) values ('P7', :n)"))
            .bind(QStringLiteral(":n"),
                  QString(QString(t.db().dialect().isSqlite() ? 300 : 10, QLatin1Char('m'))
                          + QStringLiteral("a尾巴")))
            .exec();
    // P0 has no name at all; the search must neither fail on it nor return it.
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('P8', 'x7x'), "
                          "('P0', NULL), ('P9', 'Éclair')"));

    PagedQueryModel model;
    reg.showMembersNamed(model, typed);
    QCOMPARE(columnOf(model, QStringLiteral("卡号")), cards);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::memberCountFollowsEveryWriter()
try {
    TestDatabase t;
    // kept() reads the member count held by rowcounts, while count() counts the table itself; the
    // two must agree after every kind of write.
    const QString members = QString::fromLatin1(rowcounts::MemberTable);
    auto kept = [&] { return rowcounts::kept(t.db(), members); };
    QCOMPARE(kept(), 0);

    const MemberRegister reg(t.db());
    const qint64 first = reg.create(person(QStringLiteral("K1"), QStringLiteral("甲")));
    reg.create(person(QStringLiteral("K2"), QStringLiteral("乙")));
    // Two creates and one removal give 2, then 1.
    QCOMPARE(kept(), 2);
    QVERIFY(reg.remove(first));
    QCOMPARE(kept(), 1);
    // Behind the program's back: several rows in one statement each way.
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('H1', 'a'), "
                          "('H2', 'b'), ('H3', 'c'), ('H4', 'd')"));
    // One statement inserting four rows raises the count by four, to 5. Deleting H1 and H3
    // ('nobody' matches no row) lowers it by two, to 3.
    QCOMPARE(kept(), 5);
    t.exec(QStringLiteral("delete from User_Info where User_Card in ('H1', 'H3', 'nobody')"));
    QCOMPARE(kept(), 3);
    // A write rolled back leaves the count as it was.
    {
        // The Transaction is never committed, so leaving the block rolls back the insert and the
        // count with it: 4 inside the block, 3 after.
        Transaction tx(t.db());
        t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('R1', 'r')"));
        QCOMPARE(kept(), 4);
    }
    QCOMPARE(kept(), 3);
    // An update changes no count.
    t.exec(QStringLiteral("update User_Info set User_Name = 'e' where User_Card = 'H2'"));
    QCOMPARE(kept(), 3);
    QCOMPARE(count(t.db(), members), 3);
    // On PostgreSQL, truncate must also reset the count to 0; SQLite has no truncate, so every row
    // is deleted instead.
    if (!t.db().dialect().isSqlite()) {
        t.exec(QStringLiteral("truncate User_Info"));
        QCOMPARE(kept(), 0);
    } else {
        t.exec(QStringLiteral("delete from User_Info"));
        QCOMPARE(kept(), 0);
    }
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('H5', 'f')"));
    QCOMPARE(kept(), 1);
    QVERIFY(rowcounts::compare(t.db(), members).agrees());

    // A count spoiled by hand is found and set right again.
    t.exec(QStringLiteral("update VxrRowCount set RowTotal = RowTotal + 7 where Slot = "
                          "(select min(Slot) from VxrRowCount)"));
    // Adding 7 to one slot's RowTotal makes kept 1 + 7 = 8 while the table holds 1. compare
    // reports both figures and disagrees, and rebuild sets the count back from the table.
    const rowcounts::Comparison spoiled = rowcounts::compare(t.db(), members);
    QCOMPARE(spoiled.kept, 8);
    QCOMPARE(spoiled.actual, 1);
    QVERIFY(!spoiled.agrees());
    rowcounts::rebuild(t.db(), members);
    QCOMPARE(kept(), 1);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::listEndReadsTheKeptCount()
try {
    // 450 members are written in one transaction, odd ones named 单 and even ones 双.
    TestDatabase t;
    {
        Transaction tx(t.db());
        for (int i = 1; i <= 450; ++i)
            Query(t.db(),
                  QStringLiteral("insert into User_Info (User_Card, User_Name) values (:c, :n)"))
                    .bind(QStringLiteral(":c"), QString::number(100000 + i))
                    .bind(QStringLiteral(":n"), i % 2 ? QStringLiteral("单") : QStringLiteral("双"))
                    .exec();
        tx.commit();
    }
    const MemberRegister reg(t.db());
    PagedQueryModel list;
    // showList with false orders newest first. Row 0 is the last inserted, 100450; row 449
    // (lastRow counts from zero) is the first, 100001.
    reg.showList(list, false);
    QCOMPARE(list.lastRow(), 449);
    QCOMPARE(list.value(449, QStringLiteral("卡号")).toString(), QStringLiteral("100001"));
    QCOMPARE(list.value(0, QStringLiteral("卡号")).toString(), QStringLiteral("100450"));

    // The whole register's length is the kept count's, not the table's: a
    // count two too high makes the list two rows longer.
    t.exec(QStringLiteral("update VxrRowCount set RowTotal = RowTotal + 2 where Slot = "
                          "(select min(Slot) from VxrRowCount)"));
    // With the kept count two too high, the list claims 452 rows, so lastRow is 451, although the
    // table still holds 450.
    reg.showList(list, false);
    QCOMPARE(list.lastRow(), 451);
    // A filtered list still counts its own rows.
    PagedQueryModel named;
    // The name filter counts its own matches: the 225 even members, so lastRow is 224, with the
    // oldest of them, 100002, at the end.
    reg.showMembersNamed(named, QStringLiteral("双"));
    QCOMPARE(named.lastRow(), 224);
    QCOMPARE(named.value(224, QStringLiteral("卡号")).toString(), QStringLiteral("100002"));
    // So does the list by spending.
    PagedQueryModel bySpending;
    // Ordered by spending, the list counts its own rows, so the spoiled count leaves it at 449.
    reg.showList(bySpending, true);
    QCOMPARE(bySpending.lastRow(), 449);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::twoTillsCountTheirNewMembers()
try {
    // Each till creates 30 members with cards T0..T29 or T100..T129 and removes its first. That
    // leaves 2 × 29 = 58 rows, and the kept count must match the table after concurrent writes.
    TestDatabase t;
    const QList<TillOutcome> outcomes = onTwoTillsAtOnce(t, [&](const Database &db, int till) {
        const MemberRegister reg(db);
        for (int i = 0; i < 30; ++i)
            reg.create(person(QStringLiteral("T%1").arg(till * 100 + i), QStringLiteral("并发")));
        // And one taken away again by each.
        reg.remove(Members(db).idOfCard(QStringLiteral("T%1").arg(till * 100)));
    });
    QCOMPARE(outcomes, QList<TillOutcome>(2, TillOutcome::committed()));
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 58);
    QCOMPARE(rowcounts::kept(t.db(), QString::fromLatin1(rowcounts::MemberTable)), 58);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::nameContains()
try {
    QFETCH(QString, typed);
    QFETCH(QStringList, cards);

    TestDatabase t;
    const MemberRegister reg(t.db());
    const char *const names[] = { "张丽", "张小丽", "王丽丽", "Ann Lee",
                                  "anna", "100%棉", "a_b",    "a\\b" };
    int n = 0;
    for (const char *name : names)
        reg.create(person(QStringLiteral("N%1").arg(++n), QString::fromUtf8(name)));

    PagedQueryModel model;
    // The typed text goes through cleanTyped before the search, as the other lookups in this file
    // do.
    reg.showMembersNamed(model, cleanTyped(typed));
    // The name grid has the same four titled columns whatever the search finds.
    QCOMPARE(titlesOf(model),
             (QStringList { QStringLiteral("序号"), QStringLiteral("卡号"), QStringLiteral("姓名"),
                            QStringLiteral("性别") }));
    QCOMPARE(columnOf(model, QStringLiteral("卡号")), cards);

    // newestNamed gives the first card in the grid's order, or nothing when the grid is empty.
    const std::optional<MemberCard> newest = Members(t.db()).newestNamed(cleanTyped(typed));
    QCOMPARE(newest ? newest->card : QString(), cards.value(0));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::birthdays_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QString>("message");
    QTest::addColumn<MemberField>("field");

    // Every date that does not exist is reported on the year field with one message. 2000 is a
    // leap year (divisible by 400), 1900 is not, and years 0 and 10000 are out of range.
    const QString wrong = QStringLiteral("出生日期的格式不对，请重试");
    QTest::newRow("2000-2-29 leap") << "2000"
                                    << "2"
                                    << "29" << QDate(2000, 2, 29) << "" << MemberField::Card;
    QTest::newRow("2001-2-29") << "2001"
                               << "2"
                               << "29" << QDate() << wrong << MemberField::Year;
    QTest::newRow("1900-2-29 century") << "1900"
                                       << "2"
                                       << "29" << QDate() << wrong << MemberField::Year;
    // A two-digit year stays as typed: 85 is stored as year 85.
    QTest::newRow("year 85") << "85"
                             << "7"
                             << "2" << QDate(85, 7, 2) << "" << MemberField::Card;
    QTest::newRow("month 13") << "1990"
                              << "13"
                              << "1" << QDate() << wrong << MemberField::Year;
    QTest::newRow("31 April") << "1990"
                              << "4"
                              << "31" << QDate() << wrong << MemberField::Year;
    QTest::newRow("year 0") << "0"
                            << "1"
                            << "1" << QDate() << wrong << MemberField::Year;
    QTest::newRow("year 10000") << "10000"
                                << "1"
                                << "1" << QDate() << wrong << MemberField::Year;
    // Text that is not a number is quoted in the message and reported on the field where it was
    // typed.
    QTest::newRow("no number") << "19a0"
                               << "1"
                               << "1" << QDate() << "“19a0”不是有效的数值。" << MemberField::Year;
    QTest::newRow("day no number") << "1990"
                                   << "1"
                                   << "x" << QDate() << "“x”不是有效的数值。" << MemberField::Day;
    // An empty month asks for a date to be chosen, reported on the month field.
    QTest::newRow("month missing") << "1990"
                                   << ""
                                   << "1" << QDate() << "请选择出生日期！" << MemberField::Month;
}

void TestMembersCore::birthdays()
try {
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QDate, birthday);
    QFETCH(QString, message);
    QFETCH(MemberField, field);

    // The member edit requires a date; a refused one writes nothing.
    TestDatabase t;
    const MemberRegister reg(t.db());
    const qint64 id = reg.create(person(QStringLiteral("9001"), QStringLiteral("张三")));
    MemberEntry entry;
    entry.card = QStringLiteral("9001");
    entry.name = QStringLiteral("张三");
    entry.sex = QStringLiteral("女");
    entry.year = year;
    entry.month = month;
    entry.day = day;
    try {
        // checkEditedMember either turns the three texts into a date or throws MemberRefusal, so
        // only an accepted date reaches update.
        reg.update(id, checkEditedMember(entry));
        QVERIFY2(message.isEmpty(), "the date was accepted");
    } catch (const MemberRefusal &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.field(), field);
    }
    const QDate stored = Dialect::toDate(
            value(t.db(), QStringLiteral("select User_Brithday as v from User_Info")));
    // A refused date leaves the birthday that person() gave at create.
    QCOMPARE(stored, message.isEmpty() ? birthday : QDate(1990, 5, 6));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::overLongTextsAreRefused()
try {
    TestDatabase t;
    const MemberRegister reg(t.db());
    // QChar(0x4E00) repeated 21 times is one character more than the 20 a name allows.
    MemberFields f = person(QStringLiteral("9001"), QString(21, QChar(0x4E00)));
    try {
        reg.create(f);
        QFAIL("a name of 21 characters was stored");
    } catch (const Refusal &e) {
        QCOMPARE(e.message(), QStringLiteral("姓名最多20个字，请缩短后再保存。"));
    }
    // A card of 19 digits is refused too, and neither attempt wrote a row.
    f.card = QString(19, QLatin1Char('1'));
    f.name = QStringLiteral("张三");
    QVERIFY_THROWS_EXCEPTION(Refusal, reg.create(f));
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 0);

    // Characters count as people count them, on either engine; a memo keeps
    // its line breaks within its 150.
    f.card = QStringLiteral("9001");
    f.name = QString();
    // Each emoji is two UTF-16 units, so these 20 are 40 QChars but 20 characters, and the name is
    // accepted.
    for (int i = 0; i < 20; ++i)
        f.name += QString::fromUtf8("😀");
    // 74 characters + 1 line break + 75 = 150, the memo's limit, which is accepted; adding x below
    // makes 151 and is refused.
    f.other = QString(74, QChar(0x4E00)) + QLatin1Char('\n') + QString(75, QChar(0x4E8C));
    reg.create(f);
    QCOMPARE(value(t.db(), QStringLiteral("select User_Name as v from User_Info")).toString(),
             f.name);
    QCOMPARE(value(t.db(), QStringLiteral("select User_Other as v from User_Info")).toString(),
             f.other);
    f.card = QStringLiteral("9002");
    f.other += QLatin1Char('x');
    QVERIFY_THROWS_EXCEPTION(Refusal, reg.create(f));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::deletingKeepsSalesAndRedemptions()
try {
    TestDatabase t;
    // The demo register has 12 members, with 8001 as id 1, and every row inserted below belongs to
    // member 1.
    t.addDemo();
    t.exec(QStringLiteral(
            "insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll) values "
            "(1, 1, 1, 99, 9)"));
    t.exec(QStringLiteral("insert into S_SaleDetail (SaleID, UserID, ProName, ProSalePrice, "
                          "ProShuliang) values (1, 1, 'T恤', 99, 1)"));
    t.exec(QStringLiteral("insert into User_Cash (UserID, UserCard, UserName, CashNum) values (1, "
                          "'8001', '张丽', 10)"));
    t.exec(QStringLiteral("insert into S_Order (UserID, ProName) values (1, '裤子')"));

    const MemberRegister reg(t.db());
    // remove returns false when the member is already gone.
    QVERIFY(reg.remove(1));
    QVERIFY(!reg.remove(1));
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 11);
    QVERIFY(!Members(t.db()).byCard(QStringLiteral("8001")));
    // The deleted member's sales, sale lines, redemptions and orders all remain.
    for (const char *table : { "S_Sale", "S_SaleDetail", "User_Cash", "S_Order" })
        QCOMPARE(count(t.db(), QString::fromLatin1(table)), 1);
    // The statistics still list the sale, without a name.
    Query sale(t.db(), QStringLiteral("select User_Name, PriceAll from S_Sale_All"));
    sale.exec();
    QVERIFY(sale.next());
    QCOMPARE(sale.text(QStringLiteral("User_Name")), QString());
    QCOMPARE(sale.money(QStringLiteral("PriceAll")), money("99"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::memberListOrderingsAndTitles()
try {
    TestDatabase t;
    t.addDemo();
    // 8012 ties with 8001 on spending: the newer member comes first.
    t.exec(QStringLiteral("update User_Info set User_MoneyAll = 1580 where User_Card = '8012'"));
    const MemberRegister reg(t.db());
    PagedQueryModel model;

    // Unsorted, the list runs newest member first, from 8012 down to 8001.
    reg.showList(model, false);
    QCOMPARE(titlesOf(model),
             words("序号 卡号 姓名 性别 积分 消费金额 储值金额 出生日期 职业 文化程度 爱好颜色 "
                   "码号 腰围 电话 手机 时间"));
    QCOMPARE(columnOf(model, QStringLiteral("卡号")),
             words("8012 8011 8010 8009 8008 8007 8006 8005 8004 8003 8002 8001"));
    // Row 8 is 8004, whose stored value is in column 6. Row 11 is 8001, with its birthday in
    // column 7 and its colour in column 10.
    QCOMPARE(model.data(model.index(8, 6)).toString(), QStringLiteral("520.5"));
    QCOMPARE(model.data(model.index(11, 7)).toString(), QStringLiteral("1985-03-12"));
    QCOMPARE(model.data(model.index(11, 10)).toString(), QStringLiteral("红色"));

    // By spending the list runs highest first. 8012 and 8001, both at 1580, sit next to each
    // other, with the newer 8012 first.
    reg.showList(model, true);
    QCOMPARE(columnOf(model, QStringLiteral("卡号")),
             words("8008 8004 8011 8012 8001 8007 8002 8005 8009 8010 8006 8003"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::memberListOpensWithoutReadingEveryMember()
try {
    TestDatabase t;
    {
        Transaction tx(t.db());
        // Spending of i % 7 gives values 0..6. The highest spender registered last is i = 447,
        // card 100447, which heads the list by spending.
        for (int i = 1; i <= 450; ++i)
            Query(t.db(),
                  QStringLiteral("insert into User_Info (User_Card, User_Name, "
                                 "User_MoneyAll) values (:c, 'm', :s)"))
                    .bind(QStringLiteral(":c"), QString::number(100000 + i))
                    .bind(QStringLiteral(":s"), i % 7)
                    .exec();
        tx.commit();
    }
    const MemberRegister reg(t.db());
    for (const bool bySpending : { false, true }) {
        PagedQueryModel model;
        reg.showList(model, bySpending);
        // One page is read; the rest follows as the grid scrolls.
        QCOMPARE(model.rowCount(), 200);
        QVERIFY(model.canFetchMore());
        QCOMPARE(model.value(0, 1).toString(),
                 bySpending ? QStringLiteral("100447") : QStringLiteral("100450"));
        // columnOf fetches the remaining pages, 450 rows in all.
        QCOMPARE(columnOf(model, QStringLiteral("卡号")).size(), 450);
    }
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::salesNewestFirstWithTheirLines()
try {
    TestDatabase t;
    t.addDemo();
    // Sales 1 and 3 belong to member 1, at stores 1 and 2; sale 2 belongs to member 2 and must not
    // appear.
    t.exec(QStringLiteral("insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                          "SaleDate) values (1, 1, 1, 99, 9, '2026-03-01 10:00:00')"));
    t.exec(QStringLiteral("insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                          "SaleDate) values (2, 1, 1, 50, 5, '2026-03-02 10:00:00')"));
    t.exec(QStringLiteral("insert into S_Sale (UserID, AdminID, StoreID, PriceAll, JiFenAll, "
                          "SaleDate) values (1, 1, 2, 59.7, 6, '2026-03-03 11:30:00')"));
    // Sale 3 has one line: 3 pieces at 19.9, giving 59.7 and 3 × 2 = 6 points. Its category, brand
    // and guide ids of 2 turn into names from the demo data.
    t.exec(QStringLiteral("insert into S_SaleDetail (SaleID, UserID, BrandID, ProSortID, DaogouID, "
                          "ProName, ProPrice, ProSalePrice, ProJifen, ProShuliang, OrderOther) "
                          "values (3, 1, 2, 2, 2, '针织开衫', 21, 19.9, 2, 3, '加急')"));
    t.exec(QStringLiteral("insert into S_SaleDetail (SaleID, UserID, ProName, ProPrice, "
                          "ProSalePrice, ProJifen, ProShuliang) values (1, 1, 'T恤', 99, 99, 9, "
                          "1)"));

    // Sale 3 came back in two returns of one piece each.
    for (int i = 0; i < 2; ++i)
        t.exec(QStringLiteral("insert into S_Return (SaleID, UserID, PriceAll, NumAll) "
                              "values (3, 1, 19.9, 1)"));

    const MemberRegister reg(t.db());
    PagedQueryModel sales;
    // showSales returns 3 here, the number of the newest sale, listed first; below it returns 0
    // for a member with no sales.
    QCOMPARE(reg.showSales(sales, 1), 3);
    QCOMPARE(titlesOf(sales), words("序号 姓名 积分 消费额 消费时间 店名 操作员 退货"));
    // Two returns of one piece at 19.9 each show in sale 3's returned column as 2 pieces and
    // 39.80; sale 1 has no returns and shows nothing.
    QCOMPARE(sales.data(sales.index(0, MemberRegister::ReturnedColumn)).toString(),
             QStringLiteral("2件 39.80"));
    QCOMPARE(sales.data(sales.index(1, MemberRegister::ReturnedColumn)).toString(), QString());
    QCOMPARE(columnOf(sales, QStringLiteral("序号")), words("3 1"));
    QCOMPARE(columnOf(sales, QStringLiteral("消费额")), words("59.7 99"));
    QCOMPARE(columnOf(sales, QStringLiteral("店名")), words("东门分店 总店"));
    QCOMPARE(columnOf(sales, QStringLiteral("操作员")), words("admin admin"));
    QCOMPARE(columnOf(sales, QStringLiteral("消费时间")).first(),
             QStringLiteral("2026-03-03 11:30:00"));

    PagedQueryModel lines;
    // The lines of sale 3, with total price and total points worked out from price, points and
    // quantity.
    reg.showSaleLines(lines, 3);
    QCOMPARE(titlesOf(lines),
             words("序号 消费序号 产品名 价格 打折价 积分 数量 总价格 总积分 类别 品牌 导购 备注"));
    QCOMPARE(lines.rowCount(), 1);
    const QStringList expected = words("1 3 针织开衫 21 19.9 2 3 59.7 6 裤子 森林人 小李 加急");
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(lines.data(lines.index(0, c)).toString(), expected[c]);

    // A member without sales: empty grids that keep their titles.
    QCOMPARE(reg.showSales(sales, 3), 0);
    QCOMPARE(sales.rowCount(), 0);
    QCOMPARE(sales.columnCount(), 8);
    // Sale 0 has no lines, yet the grid keeps its 13 titled columns.
    reg.showSaleLines(lines, 0);
    QCOMPARE(lines.rowCount(), 0);
    QCOMPARE(lines.columnCount(), 13);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::twoTillsRegisteringTheSameCards()
try {
    // Both tills try cards T0..T39. Each card must be created exactly once; the losing till is
    // refused with the create message, and any other refusal is rethrown so that till fails.
    TestDatabase t;
    std::atomic<int> created = 0;
    const QList<TillOutcome> outcomes = onTwoTillsAtOnce(t, [&](const Database &db, int) {
        const MemberRegister reg(db);
        for (int i = 0; i < 40; ++i) {
            try {
                reg.create(person(QStringLiteral("T%1").arg(i), QStringLiteral("同卡")));
                ++created;
            } catch (const MemberRefusal &e) {
                if (e.message() != QStringLiteral("此卡号已存在！"))
                    throw;
            }
        }
    });
    QCOMPARE(outcomes, QList<TillOutcome>(2, TillOutcome::committed()));
    QCOMPARE(created.load(), 40);
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 40);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::topUpAddsExactly()
try {
    TestDatabase t;
    t.addDemo();
    t.exec(QStringLiteral("update User_Info set User_ChuZhi = 12.5 where User_ID = 3"));
    const TopUp topUp(t.db());
    const auto balance = [&](int id) {
        return moneyFrom(t.db(),
                         QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = %1")
                                 .arg(id));
    };

    // Adding 0.1 three times to 300 must give exactly 300.3, with no rounding drift.
    for (int i = 0; i < 3; ++i)
        topUp.add(1, money("0.1"));
    QCOMPARE(balance(1), money("300.3"));
    // 12.5 set above + 100 = 112.5, and Members reports the same figure.
    topUp.add(3, money("100"));
    QCOMPARE(balance(3), money("112.5"));
    QCOMPARE(Members(t.db()).byId(3)->storedValue.toGeneralText(), QStringLiteral("112.5"));
    // A member whose balance was never set gets one.
    t.exec(QStringLiteral("update User_Info set User_ChuZhi = NULL where User_ID = 2"));
    // A NULL balance counts as 0, so the result is 0 + 0.05.
    topUp.add(2, money("0.05"));
    QCOMPARE(balance(2), money("0.05"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::topUpRefusals()
try {
    TestDatabase t;
    t.addDemo();
    const TopUp topUp(t.db());
    // Returns the refusal's message, or an empty text when the top-up was added.
    const auto refused = [&](qint64 id, Money amount) -> QString {
        try {
            topUp.add(id, amount);
        } catch (const Refusal &e) {
            return e.message();
        }
        return {};
    };
    // Negative and zero amounts are refused with separate messages, and member 1's 300 is left
    // untouched.
    QCOMPARE(refused(1, -money("1")), QStringLiteral("充值金额不能是负数！"));
    QCOMPARE(refused(1, Money()), QStringLiteral("充值金额必须大于0！"));
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 1")),
             money("300"));
    QCOMPARE(refused(99, money("1")), texts::MemberNotFound);
    // Near the top of the money range, adding 1 is refused with Money::rangeMessage and the
    // balance stays where it was.
    t.exec(QStringLiteral("update User_Info set User_ChuZhi = 99999999999 where User_ID = 1"));
    QCOMPARE(refused(1, money("1")), Money::rangeMessage());
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 1")),
             money("99999999999"));
    // An amount of 0.9999 is not refused.
    QCOMPARE(refused(1, money("0.9999")), QString());
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::twoTillsTopUpTheSameCard()
try {
    TestDatabase t;
    t.addDemo();
    t.exec(QStringLiteral("update User_Info set User_ChuZhi = 12.5 where User_ID = 3"));
    // One till adds 1.25 and the other 0.01, 200 times each, to the same card; any update lost to
    // the race would show in the total.
    const QList<TillOutcome> outcomes = onTwoTillsAtOnce(t, [](const Database &db, int till) {
        const TopUp topUp(db);
        const Money amount = till == 1 ? money("1.25") : money("0.01");
        for (int i = 0; i < 200; ++i)
            topUp.add(3, amount);
    });
    QCOMPARE(outcomes, QList<TillOutcome>(2, TillOutcome::committed()));
    // 12.5 + 200 × 1.25 + 200 × 0.01
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
             money("264.5"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::topUpTriedAgainIsAddedOnce()
try {
    TestDatabase t;
    t.addDemo();
    t.exec(QStringLiteral("update User_Info set User_ChuZhi = 12.5 where User_ID = 3"));
    const TopUp topUp(t.db());
    // The till did not hear that its top-up went in, and tries it again with
    // the same mark: the card is topped up once.
    const QString topUps = QStringLiteral("User_Ledger where UserID = 3 and Kind = '充值'");
    // Member 3's top-up postings in User_Ledger, counted before and after.
    const qint64 before = count(t.db(), topUps);
    const PostingMark mark;
    // Both calls use the same PostingMark, so the second adds nothing: 12.5 + 100 = 112.5, with a
    // single posting.
    topUp.add(3, money("100"), {}, {}, {}, mark);
    topUp.add(3, money("100"), {}, {}, {}, mark);
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
             money("112.5"));
    QCOMPARE(count(t.db(), topUps), before + 1);
    // posted() returns a value once the mark's top-up is in.
    QVERIFY(mark.posted(t.db()).has_value());
    // Another top-up is another mark.
    topUp.add(3, money("100"));
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3")),
             money("212.5"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::topUpCutOffByALostConnectionIsAddedOnce()
try {
    Outage outage;
    TestDatabase t;
    t.addDemo();
    t.exec(QStringLiteral("update User_Info set User_ChuZhi = 12.5 where User_ID = 3"));
    const TopUp topUp(t.db());
    const auto balance = [&] {
        return moneyFrom(
                t.db(), QStringLiteral("select User_ChuZhi as v from User_Info where User_ID = 3"));
    };
    QCOMPARE(balance(), money("12.5"));
    const QString topUps = QStringLiteral("User_Ledger where UserID = 3 and Kind = '充值'");
    const qint64 before = count(t.db(), topUps);

    // The server restarts between two top-ups: the next one works.
    outage.blip();
    // After the blip the next top-up works: 12.5 + 10 = 22.5.
    topUp.add(3, money("10"));
    QCOMPARE(balance(), money("22.5"));

    // Away while the top-up is tried: refused in words, nothing added; tried
    // again once it is back, it is added once.
    const PostingMark mark;
    // While the server is away, the top-up throws DbError marked as a lost connection, with the
    // server's text in detail.
    outage.begin();
    try {
        topUp.add(3, money("100"), {}, {}, {}, mark);
        QFAIL("a top-up went in while the database was away");
    } catch (const DbError &e) {
        QVERIFY(e.connectionLost());
        QVERIFY(!e.detail().isEmpty());
    }
    outage.end();
    // Once the server is back, the same mark used twice adds 100 once: 22.5 + 100 = 122.5, with
    // two postings since the count was taken, the 10 and the 100.
    topUp.add(3, money("100"), {}, {}, {}, mark);
    topUp.add(3, money("100"), {}, {}, {}, mark);
    QCOMPARE(balance(), money("122.5"));
    QCOMPARE(count(t.db(), topUps), before + 2);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::redemptionWritesRecordAndDeducts()
try {
    TestDatabase t;
    t.addDemo();
    const Redemption redemption(t.db());
    // The value of 50 is 20 points plus 30 cash; the member's 120 points fall to 100.
    const RedemptionResult result = redemption.redeem(redemptionOf(1, "50", "20", "30"));
    QCOMPARE(result.pointsBefore, money("120"));
    QCOMPARE(result.pointsAfter, money("100"));
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_Num as v from User_Info where User_ID = 1")),
             money("100"));

    // Exactly one User_Cash row, holding the request, the points before and after, and the id the
    // result reported.
    Query q(t.db(), QStringLiteral("select * from User_Cash"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.integer(QStringLiteral("CashID")), result.cashId);
    QCOMPARE(q.integer(QStringLiteral("UserID")), 1);
    QCOMPARE(q.text(QStringLiteral("UserCard")), QStringLiteral("8001"));
    QCOMPARE(q.text(QStringLiteral("UserName")), QStringLiteral("张丽"));
    QCOMPARE(q.text(QStringLiteral("CashProName")), QStringLiteral("围巾"));
    QCOMPARE(q.money(QStringLiteral("CashProPrice")), money("50"));
    QCOMPARE(q.money(QStringLiteral("CashNum")), money("20"));
    QCOMPARE(q.money(QStringLiteral("CashNumOld")), money("120"));
    QCOMPARE(q.money(QStringLiteral("CashNumNew")), money("100"));
    QCOMPARE(q.money(QStringLiteral("CashAddMoney")), money("30"));
    QCOMPARE(q.text(QStringLiteral("CashOther")), QStringLiteral("生日礼"));
    QCOMPARE(q.text(QStringLiteral("CashAdmin")), QStringLiteral("admin"));
    QVERIFY(q.dateTime(QStringLiteral("CashDate")).isValid());
    QVERIFY(!q.next());

    // The history, newest first: everybody's, or one member's.
    redemption.redeem(redemptionOf(1, "10.1", "3", "7.1"));
    PagedQueryModel history;
    // Member 0 lists everybody's redemptions; member 2 has none.
    redemption.showHistory(history, 0);
    QCOMPARE(titlesOf(history),
             words("序号 卡号 姓名 产品名 价值 兑分 加现金 兑前积分 兑后积分 操作员 时间 备注"));
    // Newest first: the 3-point redemption left 97, the 20-point one left 100.
    QCOMPARE(columnOf(history, QStringLiteral("兑后积分")), words("97 100"));
    QCOMPARE(columnOf(history, QStringLiteral("加现金")), words("7.1 30"));
    redemption.showHistory(history, 2);
    QCOMPARE(history.rowCount(), 0);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::refusedOrFailingRedemptionWritesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<qint64>("member");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("message");

    // Asking for more than the 120 points member 1 has is refused, and the message gives the
    // current balance.
    QTest::newRow("more points than the member has")
            << "" << qint64(1) << "121"
            << "121"
            << "0"
            << "该会员现在只有120积分（可能刚在别的收银机上用过），所兑积分不能大于当前积分！"
               "请重新刷卡。";
    QTest::newRow("member gone") << "" << qint64(99) << "50"
                                 << "20"
                                 << "30"
                                 << "没有找到该用户";
    // A value of 50 with 20 points needs 30 cash; 31 does not add up.
    QTest::newRow("cash does not add up") << "" << qint64(1) << "50"
                                          << "20"
                                          << "31"
                                          << "加现金数值不对，请点击加现金输入框，程序自动运算！";
    QTest::newRow("no points") << "" << qint64(1) << "50"
                               << "0"
                               << "50"
                               << "所兑积分必须是大于0的正整数！";
    // "record" makes the User_Cash insert fail. "deduction" lets that insert succeed and then
    // fails the points update, so the record must be rolled back with it.
    QTest::newRow("the record fails") << "record" << qint64(1) << "50"
                                      << "20"
                                      << "30"
                                      << "injected failure";
    QTest::newRow("the deduction fails after the record") << "deduction" << qint64(1) << "50"
                                                          << "20"
                                                          << "30"
                                                          << "injected failure";
}

void TestMembersCore::refusedOrFailingRedemptionWritesNothing()
try {
    QFETCH(QString, fault);
    QFETCH(qint64, member);
    QFETCH(QString, value);
    QFETCH(QString, points);
    QFETCH(QString, cash);
    QFETCH(QString, message);

    TestDatabase t;
    t.addDemo();
    // The fault is set up before the redemption starts, so it strikes inside the redemption's own
    // writes.
    if (fault == QLatin1String("record"))
        t.failInsertsInto(QStringLiteral("User_Cash"));
    else if (fault == QLatin1String("deduction"))
        failPointChanges(t);
    // Amounts parsed from the row's texts replace the zeros redemptionOf was given.
    RedemptionRequest request = redemptionOf(member, "0", "0", "0");
    request.value = *Money::parse(value);
    request.points = *Money::parse(points);
    request.cash = *Money::parse(cash);
    try {
        Redemption(t.db()).redeem(request);
        QFAIL("the redemption was written");
    } catch (const UserError &e) {
        // A database failure in the program's words, the database's text beside it.
        const QString shown = e.detail().isEmpty() ? e.message() : e.message() + e.detail();
        QVERIFY2(shown.contains(message), qPrintable(shown));
        // An injected fault must come back as texts::DatabaseFailed; a refusal carries its own
        // message.
        QVERIFY(fault.isEmpty() || e.message() == texts::DatabaseFailed);
    }
    // Nothing was written, the 120 points are kept, and no transaction is left open on the
    // connection.
    QCOMPARE(count(t.db(), QStringLiteral("User_Cash")), 0);
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_Num as v from User_Info where User_ID = 1")),
             money("120"));
    QCOMPARE(t.db().transactionDepth(), 0);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::anotherTillUsedThePointsSinceTheLookup()
try {
    TestDatabase t;
    t.addDemo();
    // A second connection acts as the other till on the same database.
    const std::unique_ptr<Database> tillB = t.connectAgain(QStringLiteral("till B"));
    // Both tills looked the member up at 120 points; till B redeems 100 first.
    QCOMPARE(Members(t.db()).byId(1)->pointsValue, money("120"));
    Redemption(*tillB).redeem(redemptionOf(1, "100", "100", "0"));
    try {
        // This till looked up 120, but the row now holds 20. The redemption reads the points again
        // and refuses, giving the current 20.
        Redemption(t.db()).redeem(redemptionOf(1, "50", "50", "0"));
        QFAIL("points were redeemed twice");
    } catch (const Refusal &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("该会员现在只有20积分")),
                 qPrintable(e.message()));
    }
    QCOMPARE(count(t.db(), QStringLiteral("User_Cash")), 1);
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_Num as v from User_Info where User_ID = 1")),
             money("20"));
    // What is left can still be redeemed.
    Redemption(t.db()).redeem(redemptionOf(1, "20", "20", "0"));
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_Num as v from User_Info where User_ID = 1")),
             Money());
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::twoTillsRedeemAtOnce()
try {
    TestDatabase t;
    t.addDemo();
    t.exec(QStringLiteral("update User_Info set User_Num = 1000 where User_ID = 1"));
    // Two tills make 200 one-point redemptions in all: 1000 − 200 = 800.
    const QList<TillOutcome> outcomes = onTwoTillsAtOnce(t, [](const Database &db, int) {
        const Redemption redemption(db);
        for (int i = 0; i < 100; ++i)
            redemption.redeem(redemptionOf(1, "1", "1", "0"));
    });
    QCOMPARE(outcomes, QList<TillOutcome>(2, TillOutcome::committed()));
    QCOMPARE(moneyFrom(t.db(),
                       QStringLiteral("select User_Num as v from User_Info where User_ID = 1")),
             money("800"));
    // Every record holds the balance it really found: 1000 down to 801, each once.
    Query q(t.db(),
            QStringLiteral("select CashNumOld, CashNumNew from User_Cash order by CashNumOld"));
    q.exec();
    // Sorted by the balance found, the records must run from 801 to 1000 exactly once each, with
    // new = old − 1. Two redemptions that read the same balance would break this run.
    qint64 expectedOld = 801;
    while (q.next()) {
        QCOMPARE(q.money(QStringLiteral("CashNumOld")), Money::fromWhole(expectedOld));
        QCOMPARE(q.money(QStringLiteral("CashNumNew")), Money::fromWhole(expectedOld - 1));
        ++expectedOld;
    }
    QCOMPARE(expectedOld, 1001);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::threshold_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<bool>("admitted");
    // A member is admitted only above 100 once the points are rounded half to even: 100.5 rounds
    // to 100, 101.5 to 102, 99.9 to 100, and 100.6 to 101.
    QTest::newRow("equal") << "100" << false;
    QTest::newRow("one more") << "101" << true;
    QTest::newRow("half rounds to even below") << "100.5" << false;
    QTest::newRow("half rounds to even above") << "101.5" << true;
    QTest::newRow("rounds up to the threshold") << "99.9" << false;
    QTest::newRow("rounds up past it") << "100.6" << true;
}

void TestMembersCore::threshold()
try {
    QFETCH(QString, points);
    QFETCH(bool, admitted);
    // notEnoughPointsMessage puts the threshold into its text.
    QCOMPARE(mayRedeem(*Money::parse(points), 100), admitted);
    QCOMPARE(notEnoughPointsMessage(100), QStringLiteral("积分不够100分，不能兑分！"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::upgradeAddsTheMemberIndexes()
try {
    // The same check runs on either engine's index catalogue, limited on PostgreSQL to the current
    // schema.
    TestDatabase t;
    const bool sqlite = t.db().dialect().isSqlite();
    const auto indexes = [&] {
        return value(t.db(),
                     sqlite ? QStringLiteral("select count(*) as v from sqlite_master where type = "
                                             "'index' and name in ('ix_s_saledetail_user', "
                                             "'ix_user_info_spending')")
                            : QStringLiteral("select count(*) as v from pg_indexes where indexname "
                                             "in ('ix_s_saledetail_user', "
                                             "'ix_user_info_spending') and schemaname = "
                                             "current_schema()"))
                .toInt();
    };
    // A fresh database has both indexes. Dropping them and setting the version back to 1 makes
    // upgrade, which returns the version it found, add them again.
    QCOMPARE(indexes(), 2);
    t.exec(QStringLiteral("drop index ix_s_saledetail_user"));
    t.exec(QStringLiteral("drop index ix_user_info_spending"));
    t.exec(QStringLiteral("update VxrSchema set Version = 1"));
    QCOMPARE(indexes(), 0);
    QCOMPARE(schema::upgrade(t.db()), 1);
    QCOMPARE(indexes(), 2);
    QCOMPARE(schema::version(t.db()), schema::CurrentVersion);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::cardOrMobile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("cards");

    QTest::newRow("a card") << "8001" << words("8001");
    QTest::newRow("a mobile one member has") << "13800000001" << words("8001");
    // 13800000002 is both a card and 8002's mobile. The card is tried first, so only the member
    // with that card is returned.
    QTest::newRow("a card that looks like a mobile wins") << "13800000002" << words("13800000002");
    // 8012 keeps 0086-138-0000-0003, which cleans to the same number as 8003 and 8004.
    QTest::newRow("a mobile several members share, oldest first")
            << "13800000003" << words("8003 8004 8012");
    QTest::newRow("a mobile nobody has") << "13800000099" << QStringList {};
    QTest::newRow("neither card nor mobile") << "9999" << QStringList {};
    // Texts kept in User_Mobi that are no mobile number are not looked for.
    QTest::newRow("ten digits") << "1380000006" << QStringList {};
    QTest::newRow("first digit not 1") << "23800000007" << QStringList {};
    QTest::newRow("a letter among the digits") << "1380000000x" << QStringList {};
    QTest::newRow("twelve digits") << "138000000011" << QStringList {};
    // Blanks, dashes and the country's code make no difference, typed or kept.
    QTest::newRow("typed with blanks") << "138 0000 0001" << words("8001");
    QTest::newRow("kept with blanks, typed plain") << "13800000005" << words("8010");
    QTest::newRow("kept with +86 and dashes, typed with 0086")
            << "0086 13900000002" << words("8011");
    QTest::newRow("full-width dashes") << "139－0000－0002" << words("8011");
    QTest::newRow("ideographic blanks") << "138　0000　0005" << words("8010");
    QTest::newRow("shared once cleaned, oldest first")
            << "+8613800000003" << words("8003 8004 8012");
    // 86 without + or 00 in front is not read as the country code, and 13 digits make no mobile.
    QTest::newRow("the country's code without +") << "8613900000002" << QStringList {};
    // +86 followed by seven digits is not a mobile.
    QTest::newRow("too few digits after +86") << "+86 1380000" << QStringList {};
}

void TestMembersCore::cardOrMobile()
try {
    QFETCH(QString, typed);
    QFETCH(QStringList, cards);

    TestDatabase t;
    // Written straight into the table: registers from before mobiles were
    // kept unique hold duplicates.
    const char *const rows[][3] = {
        { "8001", "张三", "13800000001" },       { "13800000002", "卡像手机", "13900000009" },
        { "8002", "李四", "13800000002" },       { "8003", "王五", "13800000003" },
        { "8004", "赵六", "13800000003" },       { "8006", "钱七", "1380000006" },
        { "8007", "孙八", "23800000007" },       { "8008", "周九", "1380000000x" },
        { "8009", "吴十", "138000000011" },      { "8010", "郑一", "138 0000 0005" },
        { "8011", "冯二", "+86 139-0000-0002" }, { "8012", "陈三", "0086-138-0000-0003" },
    };
    for (const auto &row : rows) {
        Query q(t.db(),
                QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_Mobi, "
                               "User_ChuZhi) VALUES (:card, :name, :mobile, 12.5)"));
        q.bind(QStringLiteral(":card"), QString::fromUtf8(row[0]))
                .bind(QStringLiteral(":name"), QString::fromUtf8(row[1]))
                .bind(QStringLiteral(":mobile"), QString::fromUtf8(row[2]))
                .exec();
    }

    QStringList found;
    // byCardOrMobile returns whole members, in the order the expected lists give.
    for (const MemberCard &member : Members(t.db()).byCardOrMobile(typed)) {
        found << member.card;
        // The whole member is read, as by the card.
        QCOMPARE(member.storedValue, money("12.5"));
        QVERIFY(member.id > 0);
    }
    QCOMPARE(found, cards);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::mobilesAreUnique()
try {
    TestDatabase t;
    const MemberRegister reg(t.db());
    MemberFields first = person(QStringLiteral("9001"), QStringLiteral("张三"));
    first.mobile = QStringLiteral("13800000001");
    const qint64 firstId = reg.create(first);

    const auto refusal = [](const std::function<void()> &write) -> QString {
        try {
            write();
        } catch (const MemberRefusal &e) {
            if (e.field() != MemberField::Mobile)
                return QStringLiteral("refused on another field: ") + e.message();
            return e.message();
        }
        return {};
    };
    // The refusal names the card and name of the member who already holds the number.
    const QString taken = QStringLiteral("此手机号码已登记在卡号9001（张三）名下，不能重复！");

    MemberFields second = person(QStringLiteral("9002"), QStringLiteral("李四"));
    second.mobile = QStringLiteral("13800000001");
    QCOMPARE(refusal([&] { reg.create(second); }), taken);
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 1);

    // Without a mobile any number of members may be registered.
    second.mobile.clear();
    const qint64 secondId = reg.create(second);
    MemberFields third = person(QStringLiteral("9003"), QStringLiteral("王五"));
    third.mobile.clear();
    // The third member also has no mobile and is accepted, like the second.
    QCOMPARE(refusal([&] { reg.create(third); }), QString());

    // An edit may not take another member's mobile; the member keeps their own.
    second.mobile = QStringLiteral("13800000001");
    // The edit is refused, and the second member's mobile stays empty.
    QCOMPARE(refusal([&] { reg.update(secondId, second); }), taken);
    QCOMPARE(value(t.db(),
                   QStringLiteral("select User_Mobi as v from User_Info where User_ID = %1")
                           .arg(secondId))
                     .toString(),
             QString());
    first.tel = QStringLiteral("88888888");
    // The first member updating with its own number is no clash.
    QCOMPARE(refusal([&] { reg.update(firstId, first); }), QString());

    // A duplicate from before stays editable while its mobile is left alone,
    // and cannot be moved onto yet another member's number.
    t.exec(QStringLiteral("update User_Info set User_Mobi = '13800000001' where User_ID = %1")
                   .arg(secondId));
    // The second member now holds the first member's number, set by SQL. An edit that leaves it
    // unchanged is accepted and writes the new address.
    second.mobile = QStringLiteral("13800000001");
    second.address = QStringLiteral("新地址");
    QCOMPARE(refusal([&] { reg.update(secondId, second); }), QString());
    QCOMPARE(value(t.db(),
                   QStringLiteral("select User_Address as v from User_Info where User_ID = %1")
                           .arg(secondId))
                     .toString(),
             QStringLiteral("新地址"));
    second.mobile = QStringLiteral("13800000002");
    QCOMPARE(refusal([&] { reg.update(secondId, second); }), QString());
    // The second member now holds 13800000002, so the first may not move onto it.
    first.mobile = QStringLiteral("13800000002");
    QCOMPARE(refusal([&] { reg.update(firstId, first); }),
             QStringLiteral("此手机号码已登记在卡号9002（李四）名下，不能重复！"));
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::twoTillsRegisteringTheSameMobiles()
try {
    TestDatabase t;
    std::atomic<int> created = 0;
    std::atomic<int> refused = 0;
    const QList<TillOutcome> outcomes = onTwoTillsAtOnce(t, [&](const Database &db, int till) {
        const MemberRegister reg(db);
        for (int i = 0; i < 30; ++i) {
            MemberFields f =
                    person(QStringLiteral("M%1-%2").arg(till).arg(i), QStringLiteral("同号"));
            // The second till types the same numbers with the country's code and
            // blanks: they are the same numbers all the same.
            const QString number = QStringLiteral("137%1").arg(i, 8, 10, QLatin1Char('0'));
            f.mobile = till == 0 ? number
                                 : QStringLiteral("+86 %1 %2 %3")
                                           .arg(number.left(3), number.mid(3, 4), number.mid(7));
            try {
                reg.create(f);
                ++created;
            } catch (const MemberRefusal &e) {
                // Only a mobile clash naming an M card is expected; anything else is rethrown.
                if (e.field() != MemberField::Mobile
                    || !e.message().startsWith(QStringLiteral("此手机号码已登记在卡号M")))
                    throw;
                ++refused;
            }
        }
    });
    QCOMPARE(outcomes, QList<TillOutcome>(2, TillOutcome::committed()));
    // Each of the 30 numbers went in once and was refused once. 30 distinct texts in User_Mobi
    // shows that both tills stored the cleaned form.
    QCOMPARE(created.load(), 30);
    QCOMPARE(refused.load(), 30);
    QCOMPARE(value(t.db(), QStringLiteral("select count(distinct User_Mobi) as v from User_Info"))
                     .toInt(),
             30);
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 30);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::upgradeAddsTheMobileIndex()
try {
    TestDatabase t;
    const QString sql = t.db().dialect().isSqlite()
            ? QStringLiteral("select count(*) as v from sqlite_master where type = 'index' and "
                             "name = 'ix_user_info_mobile'")
            : QStringLiteral("select count(*) as v from pg_indexes where indexname = "
                             "'ix_user_info_mobile' and schemaname = current_schema()");
    QCOMPARE(value(t.db(), sql).toInt(), 1);
    t.exec(QStringLiteral("drop index ix_user_info_mobile"));
    // Version 8 comes before the mobile index, so upgrade adds it back.
    t.exec(QStringLiteral("update VxrSchema set Version = 8"));
    QCOMPARE(schema::upgrade(t.db()), 8);
    QCOMPARE(value(t.db(), sql).toInt(), 1);
    QCOMPARE(schema::version(t.db()), schema::CurrentVersion);
}
VXR_FAIL_ON_ESCAPE

void TestMembersCore::mobilesAreStoredCleaned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // "refused" when the number is refused

    QTest::newRow("plain") << "13800000004"
                           << "13800000004";
    QTest::newRow("blanks between the groups") << "138 0000 0004"
                                               << "13800000004";
    QTest::newRow("+86, a blank and dashes") << "+86 138-0000-0004"
                                             << "13800000004";
    QTest::newRow("0086") << "0086 13800000004"
                          << "13800000004";
    QTest::newRow("ideographic blanks, full-width dashes") << "138　0000－0004"
                                                           << "13800000004";
    QTest::newRow("blanks around") << "  13800000004 "
                                   << "13800000004";
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    // Ten or twelve digits, a landline, 86 without + or 00, a letter, two numbers and brackets are
    // all refused.
    QTest::newRow("ten digits") << "1380000000"
                                << "refused";
    QTest::newRow("twelve digits") << "138000000041"
                                   << "refused";
    QTest::newRow("a fixed line with its area code") << "05718888666"
                                                     << "refused";
    QTest::newRow("the country's code without +") << "8613800000004"
                                                  << "refused";
    QTest::newRow("a letter") << "138 0000 000x"
                              << "refused";
    QTest::newRow("two numbers") << "13800000004/13900000005"
                                 << "refused";
    QTest::newRow("brackets") << "(138)00000004"
                              << "refused";
}

void TestMembersCore::mobilesAreStoredCleaned()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    TestDatabase t;
    const MemberRegister reg(t.db());
    const auto storedMobile = [&](qint64 id) {
        return value(t.db(),
                     QStringLiteral("select User_Mobi as v from User_Info where User_ID = %1")
                             .arg(id))
                .toString();
    };
    const auto refusalOf = [](const std::function<void()> &write) -> QString {
        try {
            write();
        } catch (const MemberRefusal &e) {
            return e.field() == MemberField::Mobile
                    ? e.message()
                    : QStringLiteral("another field: ") + e.message();
        }
        return QStringLiteral("accepted");
    };
    const QString refusal = QStringLiteral("手机号码应是以1开头的11位数字（数字之间可以有空格或"
                                           "短横线，前面可以有+86或0086），请重新输入。");

    // Registered with it.
    MemberFields f = person(QStringLiteral("9001"), QStringLiteral("张三"));
    f.mobile = typed;
    // A refused number writes no member.
    if (stored == QLatin1String("refused")) {
        QCOMPARE(refusalOf([&] { reg.create(f); }), refusal);
        QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 0);
    } else {
        const qint64 id = reg.create(f);
        QCOMPARE(storedMobile(id), stored);
    }

    // Changed to it.
    MemberFields other = person(QStringLiteral("9002"), QStringLiteral("李四"));
    // The other member gets a fresh mobile at create, kept here to check that a refused update
    // leaves it unchanged.
    const QString before = other.mobile;
    const qint64 otherId = reg.create(other);
    other.mobile = typed;
    if (stored == QLatin1String("refused")) {
        QCOMPARE(refusalOf([&] { reg.update(otherId, other); }), refusal);
        QCOMPARE(storedMobile(otherId), before);
    } else if (!stored.isEmpty()) {
        // The first member has the number by now.
        QCOMPARE(refusalOf([&] { reg.update(otherId, other); }),
                 QStringLiteral("此手机号码已登记在卡号9001（张三）名下，不能重复！"));
    } else {
        // An empty number clashes with nothing, so the update is accepted and the mobile is
        // cleared.
        QCOMPARE(refusalOf([&] { reg.update(otherId, other); }), QStringLiteral("accepted"));
        QCOMPARE(storedMobile(otherId), QString());
    }
}

void TestMembersCore::aNumberTypedAnotherWayIsTaken()
{
    TestDatabase t;
    const MemberRegister reg(t.db());
    MemberFields first = person(QStringLiteral("9001"), QStringLiteral("张三"));
    first.mobile = QStringLiteral("13800000004");
    reg.create(first);
    // Kept as typed by an older program: the same number all the same.
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name, User_Mobi) values "
                          "('9002', '李四', '+86 139-0000-0002')"));
    // The row written in the old style keeps the number with +86, blanks and dashes.
    const qint64 legacyId = Members(t.db()).idOfCard(QStringLiteral("9002"));

    const auto refusalOf = [&](const QString &card, const QString &mobile) -> QString {
        MemberFields f = person(card, QStringLiteral("王五"));
        f.mobile = mobile;
        try {
            reg.create(f);
        } catch (const MemberRefusal &e) {
            return e.message();
        }
        return QStringLiteral("accepted");
    };
    // Typed with blanks, the number matches the one stored plain, and the refusal names 9001.
    QCOMPARE(refusalOf(QStringLiteral("9003"), QStringLiteral("138 0000 0004")),
             QStringLiteral("此手机号码已登记在卡号9001（张三）名下，不能重复！"));
    // Typed with the same formatting or plain, the number matches the formatted text kept for
    // 9002, which is cleaned before comparing.
    QCOMPARE(refusalOf(QStringLiteral("9003"), QStringLiteral("+86 139-0000-0002")),
             QStringLiteral("此手机号码已登记在卡号9002（李四）名下，不能重复！"));
    QCOMPARE(refusalOf(QStringLiteral("9003"), QStringLiteral("13900000002")),
             QStringLiteral("此手机号码已登记在卡号9002（李四）名下，不能重复！"));
    QCOMPARE(count(t.db(), QStringLiteral("User_Info")), 2);

    // The member kept as typed is edited with the number as the window shows
    // it: the same number, now kept cleaned.
    MemberFields legacy = person(QStringLiteral("9002"), QStringLiteral("李四"));
    // The window shows the kept text. Saving it unchanged rewrites it cleaned, without clashing
    // with the member's own row.
    legacy.mobile = Members(t.db()).byId(legacyId)->mobile;
    QCOMPARE(legacy.mobile, QStringLiteral("+86 139-0000-0002"));
    reg.update(legacyId, legacy);
    QCOMPARE(Members(t.db()).byId(legacyId)->mobile, QStringLiteral("13900000002"));
}

void TestMembersCore::sharedMobilesAreFoundCleaned()
{
    TestDatabase t;
    // 8007 to 8011 have empty, blank or NULL mobiles, which must not form a group.
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name, User_Mobi) values "
                          "('8001', '张三', '13800000004'), ('8002', '李四', '138 0000 0004'), "
                          "('8003', '王五', '13900000002'), ('8004', '赵六', '+86 139-0000-0002'), "
                          "('8005', '钱七', '0086 13900000002'), ('8006', '孙八', '13700000001'), "
                          "('8007', '周九', ''), ('8008', '吴十', ''), ('8009', '郑一', '  '), "
                          "('8010', '冯二', NULL), ('8011', '陈三', NULL)"));
    const auto mobiles = [&] {
        QStringList kept;
        Query q(t.db(), QStringLiteral("select User_Mobi from User_Info order by User_ID"));
        q.exec();
        while (q.next())
            kept << q.value(QStringLiteral("User_Mobi")).toString();
        return kept;
    };
    const QStringList before = mobiles();

    QStringList said;
    // Each shared number is reported in its cleaned form, with each member's card and name.
    for (const SharedMobile &shared : Members(t.db()).sharedMobiles()) {
        QStringList members;
        for (const auto &[card, name] : shared.members)
            members << card + name;
        said << shared.mobile + QLatin1Char(':') + members.join(QLatin1Char(','));
    }
    // No number, blanks only or none at all is nobody's number.
    QCOMPARE(said,
             QStringList({ QStringLiteral("13800000004:8001张三,8002李四"),
                           QStringLiteral("13900000002:8003王五,8004赵六,8005钱七") }));
    // Reading the groups writes nothing: every kept text is as it was.
    QCOMPARE(mobiles(), before);
}

void TestMembersCore::upgradeAddsTheCleanedMobileIndex()
{
    TestDatabase t;
    const bool sqlite = t.db().dialect().isSqlite();
    const QString exists = sqlite
            ? QStringLiteral("select count(*) as v from sqlite_master where type = 'index' and "
                             "name = 'ix_user_info_mobile_cleaned'")
            : QStringLiteral("select count(*) as v from pg_indexes where indexname = "
                             "'ix_user_info_mobile_cleaned' and schemaname = current_schema()");
    // Version 16 predates the cleaned-mobile index. The two rows inserted next clean to the same
    // 13800000004, and the upgrade must still succeed and leave them as they were kept.
    QCOMPARE(value(t.db(), exists).toInt(), 1);
    t.exec(QStringLiteral("drop index ix_user_info_mobile_cleaned"));
    t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name, User_Mobi) values "
                          "('8001', '张三', '138 0000 0004'), ('8002', '李四', '13800000004')"));
    t.exec(QStringLiteral("update VxrSchema set Version = 16"));
    QCOMPARE(schema::upgrade(t.db()), 16);
    QCOMPARE(value(t.db(), exists).toInt(), 1);
    QCOMPARE(schema::version(t.db()), schema::CurrentVersion);
    // The members stay as they were kept, duplicates and all.
    QCOMPARE(value(t.db(),
                   QStringLiteral("select User_Mobi as v from User_Info where User_Card = '8001'"))
                     .toString(),
             QStringLiteral("138 0000 0004"));

    // A lookup by a mobile is answered from the index, not by reading every member.
    const QString lookup = QStringLiteral("select User_ID from User_Info where ")
            + mobiles::cleanedSql(QStringLiteral("User_Mobi")) + QStringLiteral(" = '13800000004'");
    // A table of two rows is read whole when that is cheaper; the index must
    // still be usable.
    if (!sqlite)
        t.exec(QStringLiteral("set enable_seqscan = off"));
    // A QSqlQuery on the raw connection, reading plan rows by position: column 3 is the detail on
    // SQLite, column 0 the plan text on PostgreSQL.
    QSqlQuery q(t.db().connection());
    QVERIFY(q.exec((sqlite ? QStringLiteral("explain query plan ") : QStringLiteral("explain "))
                   + lookup));
    QString plan;
    while (q.next())
        plan += q.value(sqlite ? 3 : 0).toString() + QLatin1Char('\n');
    // finish() releases the result before enable_seqscan is reset on the same connection.
    q.finish();
    if (!sqlite)
        t.exec(QStringLiteral("reset enable_seqscan"));
    // The plan must name the index, which shows that the expression built by cleanedSql is the one
    // indexed.
    QVERIFY2(plan.contains(QStringLiteral("ix_user_info_mobile_cleaned")), qPrintable(plan));
}

QTEST_GUILESS_MAIN(TestMembersCore)
#include "tst_members_core.moc"
