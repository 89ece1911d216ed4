// One member sale the way an operator makes it, through the whole program:
// sign in, 消费, load the card, scan two products, pay part cash and part stored
// value, and find the sale in the database.

#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/LoginContext.h"
#include "data/Query.h"
#include "data/ShopSettings.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vxr;
using namespace vxr::test;

// Drives one member sale through the real windows, from sign-in to the rows it leaves in the
// database. A ShopFixture holds the sample shop and a fixed clock, and a WindowRegistry is built
// on its context with an exit callback that records codes. The login form is filled and submitted,
// then the 消费 button opens a modal sale dialog where the card and two product codes are entered. A
// nested modal payment dialog splits the amount due between cash and card. withModal runs the
// click that opens a dialog and hands that dialog to the second lambda, so names and the due
// amount are only captured there and compared after both dialogs have returned. The sale, its
// detail rows and the member's balances are then read back through a small query lambda.
class TestSaleThroughProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoProductsPaidWithCashAndStoredValue();
};

void TestSaleThroughProgram::twoProductsPaidWithCashAndStoredValue()
{
    ShopFixture shop(ShopFixture::Shop::Sample, QDateTime(QDate(2026, 12, 15), QTime(15, 30)));
    // The binding follows the fixture's member order, so t is the test database, messages records
    // what the program shows, and ctx is what the registry is built on.
    auto &[t, settings, login, messages, clock, ctx] = shop;
    QList<int> exits;
    // Any exit the program asks for lands in exits, so an early exit makes the check below fail.
    // The page opener always reports success.
    WindowRegistry registry(
            ctx, [&exits](int code) { exits << code; }, [](const QUrl &) { return true; });

    TLoginForm &form = registry.login();
    form.show();
    type(child<QLineEdit>(form, "edtUserName"), QStringLiteral("sales"));
    type(child<QLineEdit>(form, "edtUserPWD"), QStringLiteral("sales"));
    QTest::keyClick(child<QLineEdit>(form, "edtUserPWD"), Qt::Key_Return);
    // Return in the password field submits the form, and success is seen as the main window being
    // visible.
    QVERIFY(registry.mainWindow().isVisible());

    QString saleWindow, payWindow, due;
    withModal([&] { child<QToolButton>(registry.mainWindow(), "BtnConsume")->click(); },
              [&](QWidget &window) {
                  auto *sale = qobject_cast<QDialog *>(&window);
                  // If the modal is not a dialog or never becomes active, saleWindow stays empty
                  // and the comparison after the modal fails.
                  if (!sale || !QTest::qWaitForWindowActive(sale))
                      return;
                  saleWindow = sale->objectName();
                  type(child<QLineEdit>(*sale, "UserCard"), QStringLiteral("8001"));
                  QTest::keyClick(child<QLineEdit>(*sale, "UserCard"), Qt::Key_Return);
                  // Each code is typed into Edit1 and confirmed with Return, and then BtnJoinBuy
                  // adds it to the list. Two passes give the two detail rows checked at the end.
                  for (const QString &code :
                       { QStringLiteral("6901001"), QStringLiteral("6901003") }) {
                      type(child<QLineEdit>(*sale, "Edit1"), code);
                      QTest::keyClick(child<QLineEdit>(*sale, "Edit1"), Qt::Key_Return);
                      child<QPushButton>(*sale, "BtnJoinBuy")->click();
                  }
                  // A payment window a refusal leaves open is closed, so the test
                  // fails instead of hanging.
                  withModal([&] { child<QPushButton>(*sale, "BtnPayMoney")->click(); },
                            [&](QWidget &payWidget) {
                                auto *pay = qobject_cast<QDialog *>(&payWidget);
                                if (!pay || !QTest::qWaitForWindowActive(pay))
                                    return;
                                payWindow = pay->objectName();
                                // The amount due is read before any payment is typed, so it
                                // reflects only the two scanned products.
                                due = child<QLineEdit>(*pay, "edt_PayMoney")->text();
                                type(child<QLineEdit>(*pay, "edt_Cash"), QStringLiteral("100"));
                                // 100 cash plus 198 stored value is 298, exactly the amount due,
                                // so BtnOk can settle the sale.
                                type(child<QLineEdit>(*pay, "edt_Card"), QStringLiteral("198"));
                                child<QPushButton>(*pay, "BtnOk")->click();
                            });
                  // Closing the sale dialog ends its modal loop, which lets the outer withModal
                  // return.
                  sale->close();
              });

    QCOMPARE(saleWindow, QStringLiteral("TSale3Form"));
    QCOMPARE(payWindow, QStringLiteral("TPayType_Frm"));
    QCOMPARE(due, QStringLiteral("298.00"));
    QCOMPARE(messages.shown(),
             QStringList { QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！") });
    // No exit was requested during the whole sale.
    QVERIFY(exits.isEmpty());

    // Runs a query whose single column is aliased n and returns that column of the first row as
    // text. Every check below uses this alias.
    auto number = [&t](const QString &sql) {
        Query q(t.db(), sql);
        q.exec();
        q.next();
        return q.text(QStringLiteral("n"));
    };
    QCOMPARE(number(QStringLiteral("select count(*) as n from S_Sale")), QStringLiteral("1"));
    QCOMPARE(number(QStringLiteral("select count(*) as n from S_SaleDetail")), QStringLiteral("2"));
    // The sale is recorded as a sale only, not as an order.
    QCOMPARE(number(QStringLiteral("select count(*) as n from S_Order")), QStringLiteral("0"));
    // PriceAll is stored as 298, without the two decimals the payment window shows.
    QCOMPARE(number(QStringLiteral("select PriceAll as n from S_Sale")), QStringLiteral("298"));
    QCOMPARE(number(QStringLiteral("select SaleDate as n from S_Sale")),
             QStringLiteral("2026-12-15 15:30:00"));
    // The sale is attributed to the operator who signed in.
    QCOMPARE(number(QStringLiteral("select AdminID as n from S_Sale")), login.MyAdminID);
    // 300 on the card less 198; spending 1580 + 298; points 120 + 1 (199 at one point per 100).
    QCOMPARE(number(QStringLiteral(
                     "select User_ChuZhi as n from User_Info where User_Card = '8001'")),
             QStringLiteral("102"));
    QCOMPARE(number(QStringLiteral(
                     "select User_MoneyAll as n from User_Info where User_Card = '8001'")),
             QStringLiteral("1878"));
    QCOMPARE(number(QStringLiteral("select User_Num as n from User_Info where User_Card = '8001'")),
             QStringLiteral("121"));
    // One unit of each of the two products.
    QCOMPARE(number(QStringLiteral("select sum(ProShuliang) as n from S_SaleDetail")),
             QStringLiteral("2"));
}

QTEST_MAIN(TestSaleThroughProgram)
#include "tst_sale_through_program.moc"
