// The ledger's windows driven offscreen: the liability report and its
// reconciliation list, the shift report of a salesperson and its slip, and
// their menu commands in the running program.

#include "PostedSales.h"
#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "data/Texts.h"
#include "ledger/ui/TShiftReport.h"
#include "ledger/ui/TStoredValueReport.h"
#include "members/MemberRegister.h"
#include "till/ReceiptLayout.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <stdexcept>

using namespace vxr;
using namespace vxr::test;

namespace {

// Drives the ledger's report windows offscreen and checks what their labels, grids and printed
// slips show against postings made through PostedSales in a ShopFixture. Each test builds its own
// fixture, posts sales and top-ups, opens the window with showActive, and then finds widgets by
// object name: label() for label texts and child<> for grids, buttons and actions. The shift
// report prints through a hook set with setPrintHook, so its slip can be read line by line, and a
// hook that throws makes the print fail. The menu test signs in through a WindowRegistry's login
// form and triggers the main window's QActions. Messages meant for the user are collected in
// s.messages and compared with the texts:: constants.
QString label(const QWidget &w, const char *name)
{
    return child<QLabel>(w, name)->text();
}

} // namespace

// QTest runs each private slot as a separate test function, in the order the slots are declared.
class TestLedgerUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedValueReportShowsTheRangeAndTheMismatches();
    void salespersonSeesAndPrintsOwnShift();
    void menuCommandsInTheProgram();
};

// One member has one top-up on the first day and one card sale on the second. A report for the
// second day alone sees the top-up only as the opening balance; a report over both days sees it as
// a top-up.
void TestLedgerUi::storedValueReportShowsTheRangeAndTheMismatches()
{
    // One member, topped up by 100 on 03-13 and paying 30 from the card on 03-14.
    ShopFixture s(ShopFixture::Shop::Empty, QDateTime(QDate(2026, 3, 13), QTime(10, 0)));
    PostedSales posted(s);
    MemberFields fields;
    fields.card = QStringLiteral("9001");
    // create returns the new member's id, which topUp needs; the sale later finds the member by
    // card 9001 instead.
    const qint64 member = MemberRegister(s.db()).create(fields);
    posted.topUp(member, "100");
    // Moving the clock between the two postings puts them on different days, which is what makes
    // the two ranges below give different figures.
    s.clock.set(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    posted.memberSale(QStringLiteral("9001"), QStringLiteral("30x1@5"), "30");

    TStoredValueReport form(s.ctx);
    QVERIFY(showActive(form));
    // Opens on today.
    QCOMPARE(child<QDateEdit>(form, "DateTimePicker1")->date(), QDate(2026, 3, 14));
    // For the sale's day alone, the 100 topped up the day before is the opening balance and the
    // card pays 30 out, so 100 − 30 = 70 at the end. User_Info also holds 70, so there is no
    // mismatch.
    const QList<std::pair<const char *, QString>> today {
        { "lblStoredStart", QStringLiteral("100.00") }, { "lblTopUps", QStringLiteral("0.00") },
        { "lblCardPaid", QStringLiteral("-30.00") },    { "lblStoredEnd", QStringLiteral("70.00") },
        { "lblPointsEarned", QStringLiteral("5") },     { "lblPointsEnd", QStringLiteral("5") },
        { "lblStoredHeld", QStringLiteral("70.00") },   { "lblMismatches", QStringLiteral("0") },
    };
    for (const auto &[name, text] : today)
        QCOMPARE(label(form, name), text);
    // DBGrid1 has one row for this one-day range and two once the earlier day is included.
    QCOMPARE(child<QTableView>(form, "DBGrid1")->model()->rowCount(), 1);

    // Both days; then a balance changed behind the program's back.
    child<QDateEdit>(form, "DateTimePicker1")->setDate(QDate(2026, 3, 13));
    // This writes straight into the table, so the ledger still gives 70 while the member row now
    // holds 75.
    s.t.exec(QStringLiteral("update User_Info set User_ChuZhi = 75 where User_Card = '9001'"));
    // Clicking BitBtn1 reruns the report for the widened range and picks up the changed balance.
    child<QPushButton>(form, "BitBtn1")->click();
    // From the earlier day the opening balance is 0 and the 100 counts as a top-up. The ledger's
    // end is then 0 + 100 − 30 = 70, against 75 held in the member row: one mismatch.
    QCOMPARE(label(form, "lblStoredStart"), QStringLiteral("0.00"));
    QCOMPARE(label(form, "lblTopUps"), QStringLiteral("100.00"));
    QCOMPARE(label(form, "lblStoredEnd"), QStringLiteral("70.00"));
    QCOMPARE(label(form, "lblStoredHeld"), QStringLiteral("75.00"));
    QCOMPARE(label(form, "lblMismatches"), QStringLiteral("1"));
    QCOMPARE(child<QTableView>(form, "DBGrid1")->model()->rowCount(), 2);
    // Once a mismatch is found, the window shows the TabCheck page.
    QCOMPARE(child<QTabWidget>(form, "TabWidget1")->currentWidget()->objectName(),
             QStringLiteral("TabCheck"));
    const QAbstractItemModel *mismatches = child<QTableView>(form, "DBGrid3")->model();
    QCOMPARE(mismatches->rowCount(), 1);
    // In DBGrid3, column 1 is the card, column 3 the balance the member row holds, and column 4
    // the balance the ledger gives.
    QCOMPARE(mismatches->index(0, 1).data().toString(), QStringLiteral("9001"));
    QCOMPARE(mismatches->index(0, 3).data().toString(), QStringLiteral("75.00"));
    QCOMPARE(mismatches->index(0, 4).data().toString(), QStringLiteral("70.00"));
    // The mismatch shows only in the window; no message is raised for it.
    QVERIFY(s.messages.shown().isEmpty());
}

// When signed in as a salesperson, the shift report is fixed to that person and counts only their
// postings.
void TestLedgerUi::salespersonSeesAndPrintsOwnShift()
{
    ShopFixture s;
    // The current operator becomes id 2, named sales. The postings made with operator 2 are the
    // ones the report counts; the one made with 1 is left out.
    s.login.MyAdminID = QStringLiteral("2");
    s.login.MyAdminName = QStringLiteral("sales");
    s.login.MyAdminGroup = QStringLiteral("1");
    PostedSales posted(s);
    // This is the member sale of 50: 20 from the card and 30 in cash. 50 is what remains of the 90
    // below once the 40 WeChat sale is taken off.
    posted.memberSale(QStringLiteral("8001"), QStringLiteral("25x2@0"), "20", 2);
    posted.topUp(posted.memberId(QStringLiteral("8003")), "200", 2);
    posted.memberSale(QStringLiteral("8002"), QStringLiteral("10x1@0"), "0", 1);
    // A walk-in pays 40 by WeChat: into the shop's account, not the drawer.
    posted.retailSale(0, QStringLiteral("1x1@40"), "0", 2,
                      posted.tender(QStringLiteral("微信"), "40"));

    TShiftReport form(s.ctx);
    QList<ReceiptLayout> printed;
    // The hook receives each slip in place of a printer, so the test can read the slip's lines.
    form.setPrintHook([&printed](const ReceiptLayout &slip) { printed << slip; });
    QVERIFY(showActive(form));
    auto *who = child<QComboBox>(form, "cb_Admin");
    // The list holds one entry and is disabled, so a salesperson cannot pick another person's
    // shift.
    QCOMPARE(who->count(), 1);
    QCOMPARE(who->currentText(), QStringLiteral("sales"));
    QVERIFY(!who->isEnabled());
    // Like the stored-value report, this window opens on the fixture's current day.
    QCOMPARE(child<QDateEdit>(form, "DateTimePicker1")->date(), QDate(2026, 3, 14));
    // 90 sold, 20 of it from the card and 40 by WeChat; 200 topped up in cash.
    QCOMPARE(label(form, "lblSales"), QStringLiteral("2"));
    // Two sales are counted, both booked to operator 2: 50 + 40 = 90.
    QCOMPARE(label(form, "lblSalesAmount"), QStringLiteral("90.00"));
    QCOMPARE(label(form, "lblCard"), QStringLiteral("20.00"));
    // Cash is only the member sale's 30; the WeChat 40 goes to the shop's account, not the drawer.
    QCOMPARE(label(form, "lblCash"), QStringLiteral("30.00"));
    QCOMPARE(label(form, "lblTopUps"), QStringLiteral("200.00"));
    // The drawer is cash taken plus cash top-ups: 30 + 200 = 230.
    QCOMPARE(label(form, "lblDrawer"), QStringLiteral("230.00"));
    const QAbstractItemModel *byTender = child<QTableWidget>(form, "DBGrid1")->model();
    QStringList tenders;
    // Each row of DBGrid1 is read as "tender amount", in the order the grid lists the rows.
    for (int r = 0; r < byTender->rowCount(); ++r)
        tenders << byTender->index(r, 0).data().toString() + QLatin1Char(' ')
                        + byTender->index(r, 1).data().toString();
    QCOMPARE(tenders,
             QStringList({ QStringLiteral("现金 30.00"), QStringLiteral("储值卡 20.00"),
                           QStringLiteral("微信 40.00") }));

    child<QPushButton>(form, "BtnPrint")->click();
    QCOMPARE(printed.size(), 1);
    QStringList texts;
    // simplified() collapses the padding between a slip line's label and its amount to one space,
    // so the lines compare whatever column widths the layout uses.
    for (const ReceiptLine &line : printed[0].lines())
        texts << line.text.simplified();
    QVERIFY(texts.contains(QStringLiteral("应有现金 230.00")));
    QVERIFY(texts.contains(QStringLiteral("微信收款 40.00")));
    // The operator id 2 is printed padded to three digits, as 002.
    QVERIFY(texts.contains(QStringLiteral("收银员：002 sales")));

    // A printer that fails is reported; the window stays.
    form.setPrintHook([](const ReceiptLayout &) { throw std::runtime_error("no printer"); });
    // The hook now throws. The window must catch the exception, show texts::PrintError once, and
    // stay open.
    child<QPushButton>(form, "BtnPrint")->click();
    QCOMPARE(s.messages.shown(), QStringList { texts::PrintError });
    QVERIFY(form.isVisible());
}

void TestLedgerUi::menuCommandsInTheProgram()
{
    ShopFixture s;
    // Nobody is signed in, so the login form is the only way into the main window.
    s.login = LoginContext();
    WindowRegistry reg { s.ctx, [](int) {}, [](const QUrl &) { return true; } };
    // Types the name as both the user name and the password, then presses Return; the fixture's
    // users sales and admin are signed in this way. The form is shown first if it is hidden.
    const auto signIn = [&](const QString &name) {
        TLoginForm &form = reg.login();
        if (!form.isVisible())
            form.show();
        QTest::keyClicks(child<QLineEdit>(form, "edtUserName"), name);
        QTest::keyClicks(child<QLineEdit>(form, "edtUserPWD"), name);
        QTest::keyClick(child<QLineEdit>(form, "edtUserPWD"), Qt::Key_Return);
    };
    signIn(QStringLiteral("sales"));
    QVERIFY(reg.mainWindow().isVisible());
    auto *report = child<QAction>(reg.mainWindow(), "MnuStoredValueReport");
    auto *shift = child<QAction>(reg.mainWindow(), "MnuShiftReport");
    QCOMPARE(report->text(), QStringLiteral("【储值报表】"));
    QCOMPARE(shift->text(), QStringLiteral("【交班报表】"));

    // What the shop owes is for administrators only.
    report->trigger();
    // A salesperson triggering the stored-value report gets texts::NotAdministrator and no window.
    QCOMPARE(s.messages.shown(), QStringList { texts::NotAdministrator });
    // withModal runs the first function and hands the modal window it opens to the second. Here
    // the shift report opens for the salesperson, preset to them.
    QVERIFY(withModal([shift] { shift->trigger(); },
                      [](QWidget &w) {
                          QCOMPARE(w.objectName(), QStringLiteral("TShiftReport"));
                          QCOMPARE(child<QComboBox>(w, "cb_Admin")->currentText(),
                                   QStringLiteral("sales"));
                      }));

    s.messages.clear();
    // MnuLocked signs the salesperson out, so admin can sign in through the same login form.
    child<QAction>(reg.mainWindow(), "MnuLocked")->trigger();
    signIn(QStringLiteral("admin"));
    // As administrator, the same menu command opens the stored-value report without any message.
    QVERIFY(withModal(
            [report] { report->trigger(); },
            [](QWidget &w) { QCOMPARE(w.objectName(), QStringLiteral("TStoredValueReport")); }));
    QVERIFY(s.messages.shown().isEmpty());
}

QTEST_MAIN(TestLedgerUi)
#include "tst_ledger_ui.moc"
