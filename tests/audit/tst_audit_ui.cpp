// The operation log in the program: a salesperson's price change and member edit
// shown to an administrator with the old and new values, the filters of the
// window, and a name locked by five wrong passwords until the lock ends.

#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "admin/Catalogue.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "data/Members.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "members/MemberRegister.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Test setup built on ShopFixture. The registry takes the fixture's ctx, an int callback that
// ignores its argument, and a URL callback that returns true for every URL. The tests drive the
// real login and main windows through `reg`.
struct Program : ShopFixture
{
    WindowRegistry reg { ctx, [](int) {}, [](const QUrl &) { return true; } };

    // Sets the fixture's login to a default LoginContext, so each test starts from that and not
    // from whatever ShopFixture left there.
    Program() { login = LoginContext(); }

    // Signs in the way a user would, through the login form's widgets. The result shows only in
    // `messages` and in whether the main window becomes visible.
    void signIn(const QString &name, const QString &password)
    {
        TLoginForm &form = reg.login();
        // The form is shown first if it is hidden, so the same helper works for the first try and
        // for a try after a refusal or a lock.
        if (!form.isVisible())
            form.show();
        // keyClicks appends to whatever text is there. Without clearing, a second call would type
        // "salessales" into the name field.
        child<QLineEdit>(form, "edtUserName")->clear();
        child<QLineEdit>(form, "edtUserPWD")->clear();
        QTest::keyClicks(child<QLineEdit>(form, "edtUserName"), name);
        QTest::keyClicks(child<QLineEdit>(form, "edtUserPWD"), password);
        // Return in the password field submits the form. A refused try leaves the form open for
        // the next call.
        QTest::keyClick(child<QLineEdit>(form, "edtUserPWD"), Qt::Key_Return);
    }
};

// The grid's rows as "类别|对象|内容|操作员", top to bottom.
QStringList shownRows(QWidget &log)
{
    // Reads the grid through its model rather than the view, so rows that are scrolled out of
    // sight are still counted.
    auto *grid = child<QTableView>(log, "DBGrid1");
    const QAbstractItemModel *m = grid->model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        // These are model column indices, taken in this order to give kind, object, content and
        // operator. If the log model's columns move, every expected row in the tests stops
        // matching.
        for (int c : { 4, 5, 6, 2 })
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestAuditUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void salespersonsChangesShownToAnAdministrator();
    void sixthTryRefusedUntilTheLockEnds();
};

// A salesperson changes a product and a member, cannot open the log, locks the till, and an
// administrator then reads both changes with their old and new values.
void TestAuditUi::salespersonsChangesShownToAnAdministrator()
{
    Program p;
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QVERIFY(p.reg.mainWindow().isVisible());

    // A price change and a member edit made at this till by the salesperson.
    const Catalogue catalogue(p.db());
    Query id(p.db(), QStringLiteral("select Pro2ID from Pro2 where Pro2Card = '6901003'"));
    id.exec();
    QVERIFY(id.next());
    const qint64 productId = id.integer(QStringLiteral("Pro2ID"));
    // The entry copies every current field and changes only the retail price to 179. With that,
    // the log row shows a single change, "199 → 179".
    const ProductDetails d = *catalogue.product(productId);
    ProductEntry e { d.category,       d.brand,  d.unit,          d.code,
                     d.name,           d.pinyin, d.purchasePrice, QStringLiteral("179"),
                     d.wholesalePrice, d.origin, d.memo,          d.special,
                     d.forSale };
    catalogue.modify(productId, e);
    const MemberCard m = *Members(p.db()).byCard(QStringLiteral("8003"));
    // Every field is copied from the card, and only the second phone field is changed. Only the
    // first 10 characters of the stored birthday are parsed as an ISO date, which drops any time
    // part.
    MemberFields f { m.card,      m.name,
                     m.sex,       QDate::fromString(m.birthday.left(10), Qt::ISODate),
                     m.tel,       QStringLiteral("13911112222"),
                     m.address,   m.work,
                     m.likeColor, m.wenhua,
                     m.size,      m.yaowei,
                     m.other };
    MemberRegister(p.db()).update(m.id, f);

    auto *log = child<QAction>(p.reg.mainWindow(), "MnuAuditLog");
    QCOMPARE(log->text(), QStringLiteral("【操作日志】"));
    log->trigger();
    // For a non-administrator the action shows the refusal message and opens no window. That is
    // why the log is opened later inside withModal.
    QCOMPARE(p.messages.shown(), QStringList { texts::NotAdministrator });

    // Locking the till and signing in as admin on the same form logs a lock row for sales, then a
    // sign-in and an unlock row that names sales as the locked operator.
    child<QAction>(p.reg.mainWindow(), "MnuLocked")->trigger();
    p.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    // withModal triggers the action and then runs the check on the modal window that opens. Its
    // result tells whether the check ran.
    QVERIFY(withModal(
            [log] { log->trigger(); },
            [](QWidget &w) {
                QCOMPARE(w.objectName(), QStringLiteral("TAuditLogForm"));
                // Today's rows, newest first (one clock: the newest key first):
                // the salesperson's lock and the administrator's sign-in that
                // opened the till again among them.
                QCOMPARE(shownRows(w),
                         (QStringList {
                                 QStringLiteral("解锁|admin|锁屏操作员：sales|admin"),
                                 QStringLiteral("登录|admin||admin"),
                                 QStringLiteral("锁屏|sales||sales"),
                                 QStringLiteral(
                                         "修改会员|8003|手机：13800000003 → 13911112222|sales"),
                                 QStringLiteral("修改产品|6901003|零售价：199 → 179|sales"),
                                 QStringLiteral("登录|sales||sales") }));
                // Filtering by kind alone leaves only the product change.
                child<QComboBox>(w, "cbKind")->setCurrentText(QStringLiteral("修改产品"));
                child<QPushButton>(w, "BtnQuery")->click();
                QCOMPARE(
                        shownRows(w),
                        QStringList { QStringLiteral("修改产品|6901003|零售价：199 → 179|sales") });
                // All three filters work together. With the operator set to sales and the text
                // 8003, the product row drops out (its object is 6901003), and so do sales's lock
                // and sign-in rows. Only the member edit is left.
                child<QComboBox>(w, "cbKind")->setCurrentText(QStringLiteral("全部"));
                child<QComboBox>(w, "cbOperator")->setCurrentText(QStringLiteral("sales"));
                QTest::keyClicks(child<QLineEdit>(w, "edtText"), QStringLiteral("8003"));
                child<QPushButton>(w, "BtnQuery")->click();
                QCOMPARE(shownRows(w),
                         QStringList { QStringLiteral(
                                 "修改会员|8003|手机：13800000003 → 13911112222|sales") });
            }));
}

// Five wrong passwords lock the name until 10:05:00. A correct password is refused one second
// before that time and accepted at that exact second.
void TestAuditUi::sixthTryRefusedUntilTheLockEnds()
{
    Program p;
    const QString wrong = QStringLiteral("操作员或密码输入不正确，请重试！");
    const QString locked =
            QStringLiteral("操作员“sales”连续5次密码错误，已锁定到10:05:00，请到时再试！");
    for (int i = 0; i < 5; ++i)
        p.signIn(QStringLiteral("sales"), QStringLiteral("nope"));
    // The first four failures give the plain "wrong" message. The fifth gives the lock message
    // instead, with the end time in it.
    QCOMPARE(p.messages.shown(), (QStringList { wrong, wrong, wrong, wrong, locked }));

    // The message list is cleared before each phase, so each comparison sees only that phase's
    // messages.
    p.messages.clear();
    // At 10:04:59 the lock still holds, even with the right password.
    p.clock.set(QDateTime(QDate(2026, 3, 14), QTime(10, 4, 59)));
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    QCOMPARE(p.messages.shown(), QStringList { locked });
    QVERIFY(!p.reg.mainWindow().isVisible());
    // The name stays for the next try; the password typed does not.
    QCOMPARE(child<QLineEdit>(p.reg.login(), "edtUserName")->text(), QStringLiteral("sales"));
    QCOMPARE(child<QLineEdit>(p.reg.login(), "edtUserPWD")->text(), QString());

    p.messages.clear();
    // At exactly 10:05:00 the lock has ended, so the end time itself already counts as unlocked.
    p.clock.set(QDateTime(QDate(2026, 3, 14), QTime(10, 5, 0)));
    p.signIn(QStringLiteral("sales"), QStringLiteral("sales"));
    // If any message appeared, it is printed as the failure text.
    QVERIFY2(p.messages.shown().isEmpty(), qPrintable(p.messages.shown().join(QLatin1Char('\n'))));
    QVERIFY(p.reg.mainWindow().isVisible());
}

QTEST_MAIN(TestAuditUi)
#include "tst_audit_ui.moc"
