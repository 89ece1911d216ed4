// The return window driven offscreen: a sale found by its printed serial,
// returned in two parts with the refund confirmed and the slip printed; and
// the return and reprint buttons of the member query in the running program.

#include "AuditRows.h"
#include "PostedSales.h"
#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "app/Reprints.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "members/ui/TViewForm.h"
#include "returns/ui/TReturnForm.h"
#include "till/CashDrawer.h"
#include "till/ReceiptLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <stdexcept>

using namespace vxr;
using namespace vxr::test;

namespace {

QString cell(QTableWidget *grid, int row, int column)
{
    return grid->item(row, column)->text();
}

} // namespace

class TestReturnsUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void returnFoundBySerialInTwoParts();
    void refundGoesBackByTheTendersTheSaleTook();
    void memberQueryOffersReturnAndReprint();
    void reprintSaysWhatWasPrintedAndPrintsOnce();
};

void TestReturnsUi::returnFoundBySerialInTwoParts()
{
    ShopFixture s;
    s.settings.PrintYesOrNo = 1;
    PostedSales posted(s);
    // 20 (4 points) and 3 × 10 (2 points each); 35 of the 50 from 8001's card.
    const qint64 sale =
            posted.memberSale(QStringLiteral("8001"), QStringLiteral("20x1@4;10x3@2"), "35");
    TReturnForm form(s.ctx);
    QList<ReceiptLayout> slips;
    form.setPrintHook([&slips](const ReceiptLayout &slip) { slips << slip; });
    // The drawer opens for a refund paid in cash only.
    QByteArray drawerQueue;
    CashDrawer drawer(
            s.messages, [] { return true; },
            [&drawerQueue](const QByteArray &bytes) { drawerQueue += bytes; });
    form.setCashDrawer(&drawer);
    QVERIFY(showActive(form));
    QCOMPARE(focusName(form), QStringLiteral("edt_Serial"));

    // Something that is no serial is refused where it was typed.
    type(child<QLineEdit>(form, "edt_Serial"), QStringLiteral("ABC"));
    pressEnter(child<QLineEdit>(form, "edt_Serial"));
    QCOMPARE(s.messages.shown(), QStringList { QStringLiteral("请扫描或输入小票上的流水号！") });
    s.messages.clear();

    type(child<QLineEdit>(form, "edt_Serial"),
         QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0')));
    pressEnter(child<QLineEdit>(form, "edt_Serial"));
    QVERIFY(s.messages.shown().isEmpty());
    auto *grid = child<QTableWidget>(form, "DBGrid1");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(cell(grid, 1, 1), QStringLiteral("货品2"));
    QCOMPARE(cell(grid, 1, 3), QStringLiteral("3"));
    QCOMPARE(cell(grid, 1, 5), QStringLiteral("3"));
    QCOMPARE(child<QLabel>(form, "lblMember")->text(), QStringLiteral("8001  张丽"));
    QCOMPARE(child<QLabel>(form, "lblCardRefundable")->text(), QStringLiteral("35.00"));

    // One piece of 10, back to the card.
    grid->item(1, 6)->setText(QStringLiteral("1"));
    QCOMPARE(child<QLabel>(form, "lblRefund")->text(),
             QStringLiteral("10.00元（退回储值卡10.00元，退现金0.00元），1件"));
    type(child<QLineEdit>(form, "edt_Reason"), QStringLiteral("尺码不合适"));
    // With the sale shown, Enter returns instead of finding the sale again.
    grid->setFocus();
    pressEnter(grid);
    QCOMPARE(s.messages.shown(),
             (QStringList {
                     QStringLiteral("退款10.00元：退回储值卡10.00元，退现金0.00元。确认退货吗？"),
                     QStringLiteral("退货成功！退回储值卡10.00元，退现金0.00元。") }));
    QCOMPARE(slips.size(), 1);
    QCOMPARE(drawerQueue, QByteArray());
    QCOMPARE(cell(grid, 1, 4), QStringLiteral("1"));
    QCOMPARE(cell(grid, 1, 5), QStringLiteral("2"));
    QCOMPARE(child<QLabel>(form, "lblCardRefundable")->text(), QStringLiteral("25.00"));
    QVERIFY(child<QLineEdit>(form, "edt_Reason")->text().isEmpty());

    // The rest in cash; the first answer is no, and nothing is written.
    s.messages.clear();
    child<QPushButton>(form, "BtnAll")->click();
    QCOMPARE(cell(grid, 0, 6), QStringLiteral("1"));
    QCOMPARE(cell(grid, 1, 6), QStringLiteral("2"));
    child<QCheckBox>(form, "cb_AllCash")->setChecked(true);
    QCOMPARE(child<QLabel>(form, "lblRefund")->text(),
             QStringLiteral("40.00元（退回储值卡0.00元，退现金40.00元），3件"));
    s.messages.queueAnswer(false);
    child<QPushButton>(form, "BtnOk")->click();
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Return")), 1LL);
    child<QPushButton>(form, "BtnOk")->click();
    QCOMPARE(s.messages.last(), QStringLiteral("退货成功！退回储值卡0.00元，退现金40.00元。"));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Return")), 2LL);
    QCOMPARE(slips.size(), 2);
    QCOMPARE(drawerQueue, QByteArray("\x1b\x70\x00\x19\xfa", 5));
    QCOMPARE(cell(grid, 0, 5), QStringLiteral("0"));
    QCOMPARE(cell(grid, 1, 5), QStringLiteral("0"));
    // 300 − 35 + 10 on the card; the points and spending as before the sale.
    const Balances now = posted.balances(posted.memberId(QStringLiteral("8001")));
    QCOMPARE(now.storedValue, money("275"));
    QCOMPARE(now.points, money("120"));
    QCOMPARE(now.spending, money("1580"));

    // A quantity that is no whole number is refused, nothing written.
    s.messages.clear();
    grid->item(0, 6)->setText(QStringLiteral("1.5"));
    child<QPushButton>(form, "BtnOk")->click();
    QCOMPARE(s.messages.shown(), QStringList { QStringLiteral("退货数量必须是整数！") });
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Return")), 2LL);
}

void TestReturnsUi::refundGoesBackByTheTendersTheSaleTook()
{
    // 8002 buys two at 50: 60 by WeChat, 40 in cash, nothing from the card.
    ShopFixture s;
    PostedSales posted(s);
    const qint64 sale = posted.memberSale(QStringLiteral("8002"), QStringLiteral("50x2@0"), "0", 1,
                                          posted.tender(QStringLiteral("微信"), "60"), "40");
    TReturnForm form(s.ctx);
    form.setPrintHook([](const ReceiptLayout &) {});
    QVERIFY(showActive(form));
    type(child<QLineEdit>(form, "edt_Serial"),
         QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0')));
    pressEnter(child<QLineEdit>(form, "edt_Serial"));
    auto *grid = child<QTableWidget>(form, "DBGrid1");
    QCOMPARE(grid->rowCount(), 1);

    // The first piece goes back to WeChat whole; the second takes WeChat's
    // last 10, the rest in cash.
    grid->item(0, 6)->setText(QStringLiteral("1"));
    QCOMPARE(child<QLabel>(form, "lblRefund")->text(),
             QStringLiteral("50.00元（退回储值卡0.00元，退微信50.00元，退现金0.00元），1件"));
    child<QPushButton>(form, "BtnOk")->click();
    QCOMPARE(s.messages.last(),
             QStringLiteral("退货成功！退回储值卡0.00元，退微信50.00元，退现金0.00元。"));
    grid->item(0, 6)->setText(QStringLiteral("1"));
    QCOMPARE(child<QLabel>(form, "lblRefund")->text(),
             QStringLiteral("50.00元（退回储值卡0.00元，退微信10.00元，退现金40.00元），1件"));
}

void TestReturnsUi::memberQueryOffersReturnAndReprint()
{
    ShopFixture s;
    PostedSales posted(s);
    // 20, 5 of it from the card: 300 − 5 = 295 left on it.
    const qint64 sale = posted.memberSale(QStringLiteral("8001"), QStringLiteral("20x1@4"), "5");
    s.login = LoginContext();
    WindowRegistry reg { s.ctx, [](int) {}, [](const QUrl &) { return true; } };
    TLoginForm &login = reg.login();
    login.show();
    QTest::keyClicks(child<QLineEdit>(login, "edtUserName"), QStringLiteral("admin"));
    QTest::keyClicks(child<QLineEdit>(login, "edtUserPWD"), QStringLiteral("admin"));
    QTest::keyClick(child<QLineEdit>(login, "edtUserPWD"), Qt::Key_Return);
    QVERIFY(reg.mainWindow().isVisible());
    QVERIFY(child<QAction>(reg.mainWindow(), "MnuReturn")->isVisible());
    // Every consumption window prints the last receipt again by a key.
    QVERIFY(!reg.consumptionWindows().isEmpty());
    for (QDialog *window : reg.consumptionWindows())
        QCOMPARE(child<QShortcut>(*window, "ReprintLastReceipt")->key(), QKeySequence(Qt::Key_F12));

    TViewForm *query = reg.find<TViewForm>();
    QVERIFY(query);
    QVERIFY(showActive(*query));
    QVERIFY(child<QPushButton>(*query, "BtnReturn")->isVisible());
    QVERIFY(child<QPushButton>(*query, "BtnReprint")->isVisible());
    // Nothing chosen yet.
    child<QPushButton>(*query, "BtnReturn")->click();
    QCOMPARE(s.messages.shown(), QStringList { QStringLiteral("请先选择一笔销售！") });

    // After the search the newest sale is current: 退货 acts on it without a click.
    type(child<QLineEdit>(*query, "Edit1"), QStringLiteral("8001"));
    child<QPushButton>(*query, "BitBtn3")->click();
    QVERIFY(withModal([query] { child<QPushButton>(*query, "BtnReturn")->click(); },
                      [sale](QWidget &w) {
                          QCOMPARE(w.objectName(), QStringLiteral("TReturnForm"));
                          QCOMPARE(child<QLineEdit>(w, "edt_Serial")->text(),
                                   QString::number(sale));
                          QCOMPARE(child<QTableWidget>(w, "DBGrid1")->rowCount(), 1);
                      }));

    // A return from here: the member's row in the list shows the card as it is
    // afterwards, as the labels and the ledger do.
    auto *members = child<QTableView>(*query, "DBGrid3");
    QCOMPARE(members->model()->index(0, 3).data().toString(), QStringLiteral("295"));
    QVERIFY(withModal(
            [query] { child<QPushButton>(*query, "BtnReturn")->click(); },
            [](QWidget &w) {
                child<QTableWidget>(w, "DBGrid1")->item(0, 6)->setText(QStringLiteral("1"));
                child<QPushButton>(w, "BtnOk")->click();
            }));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from S_Return")), 1LL);
    QCOMPARE(members->model()->index(0, 3).data().toString(), QStringLiteral("300"));
    // The sale is marked with what came back: one piece of 20.
    QCOMPARE(child<QTableView>(*query, "DBGrid1")->model()->index(0, 7).data().toString(),
             QStringLiteral("1件 20.00"));
}

void TestReturnsUi::reprintSaysWhatWasPrintedAndPrintsOnce()
{
    ShopFixture s;
    PostedSales posted(s);
    const qint64 first = posted.memberSale(QStringLiteral("8001"), QStringLiteral("20x1@4"), "0");
    const qint64 second = posted.memberSale(QStringLiteral("8002"), QStringLiteral("10x2@1"), "0");
    QList<QStringList> printed; // each copy's lines
    bool printerFails = false;
    Reprints reprints(s.ctx, [&](const ReceiptLayout &copy) {
        if (printerFails)
            throw std::runtime_error("no printer");
        QStringList lines;
        for (const ReceiptLine &line : copy.lines())
            lines << line.text;
        printed << lines;
    });
    const auto at = [&s](int seconds, int ms = 0) {
        s.clock.set(QDateTime(QDate(2026, 3, 14), QTime(10, 5, seconds, ms)));
    };

    at(0);
    reprints.reprint(first);
    QCOMPARE(printed.size(), 1);
    QVERIFY(printed[0].contains(QStringLiteral("重印  2026-03-14 10:05:00")));
    QVERIFY(printed[0].contains(
            QStringLiteral("流水号：2008%1").arg(first, 8, 10, QLatin1Char('0'))));
    QCOMPARE(s.messages.shown(),
             QStringList {
                     QStringLiteral("已重印 流水号 2008%1").arg(first, 8, 10, QLatin1Char('0')) });

    // Pressed again within two seconds, of this sale or another: nothing printed, nothing said.
    at(1, 999);
    reprints.reprint(first);
    reprints.reprint(second);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(s.messages.shown().size(), 1);

    // Two seconds on, the next press prints.
    at(2);
    reprints.reprint(second);
    QCOMPARE(printed.size(), 2);
    QVERIFY(printed[1].contains(
            QStringLiteral("流水号：2008%1").arg(second, 8, 10, QLatin1Char('0'))));
    QCOMPARE(s.messages.last(),
             QStringLiteral("已重印 流水号 2008%1").arg(second, 8, 10, QLatin1Char('0')));

    // A copy that did not print is no copy: the error is said and the next press tries again.
    s.messages.clear();
    at(10);
    printerFails = true;
    reprints.reprint(first);
    QCOMPARE(s.messages.shown(), QStringList { texts::PrintError });
    printerFails = false;
    at(10, 500);
    reprints.reprint(first);
    QCOMPARE(printed.size(), 3);

    // Nothing posted yet.
    s.messages.clear();
    reprints.reprint(0);
    QCOMPARE(s.messages.shown(), QStringList { QStringLiteral("还没有可以重印的小票。") });

    // Each copy that printed is in the trail, the one that did not is not.
    const auto copyOf = [](qint64 sale) {
        return AuditRow { QStringLiteral("补打小票"),
                          QStringLiteral("2008%1").arg(sale, 8, 10, QLatin1Char('0')), QString(),
                          QStringLiteral("admin") };
    };
    QCOMPARE(auditRows(s.db()), (QList<AuditRow> { copyOf(first), copyOf(second), copyOf(first) }));
}

QTEST_MAIN(TestReturnsUi)
#include "tst_returns_ui.moc"
