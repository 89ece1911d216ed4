// The stock system's till through the whole program: sign in, 消费 in sales mode
// "2", two barcoded items for a member (one found through "手工(&H)"), one for a
// walk-in customer, and the counters, sales, lines and the member in the database.

#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "app/WindowRegistry.h"
#include "app/ui/TLoginForm.h"
#include "app/ui/TMain.h"
#include "data/Query.h"
#include "sales/ui/TSale3Form.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace vxr;
using namespace vxr::test;

namespace {

// Runs action, then step on the modal window it opens once that window is
// active, noting its name in seen. A window left open by a failed step is
// closed, so the test fails instead of hanging.
void throughModal(const std::function<void()> &action, const std::function<void(QDialog &)> &step,
                  QString *seen)
{
    // withModal hands over a plain QWidget, so the cast and the active-window wait both gate the
    // step. If the window is not a dialog or never becomes active, the step is skipped and its
    // name never reaches seen. The final QCOMPARE on seen then fails instead of the test stalling
    // on keys sent to the wrong window.
    withModal(action, [&](QWidget &window) {
        auto *dialog = qobject_cast<QDialog *>(&window);
        if (!dialog || !QTest::qWaitForWindowActive(dialog))
            return;
        *seen += dialog->objectName() + QLatin1Char(' ');
        step(*dialog);
    });
}

// Enter in the barcode field looks the product up and fills the line fields, and only then does
// "btnJoinIn" add that line to the bill. Clicking the button without the Enter would leave the
// fields holding no scanned product.
void scanAndAdd(QDialog &bill, const QString &barcode)
{
    type(child<QLineEdit>(bill, "edt_ProdTiao"), barcode);
    QTest::keyClick(child<QLineEdit>(bill, "edt_ProdTiao"), Qt::Key_Return);
    child<QPushButton>(bill, "btnJoinIn")->click();
}

// Pays the whole amount in cash with Enter in the cash field, then Enter on "BtnOk". The payment
// dialog opens modally from "btnPayMoney", so the payment goes through throughModal and each call
// adds one "TFrmPayType " to seen.
void payCash(QDialog &bill, const QString &cash, QString *seen)
{
    throughModal([&bill] { child<QPushButton>(bill, "btnPayMoney")->click(); },
                 [cash](QDialog &pay) {
                     type(child<QLineEdit>(pay, "edt_Cash"), cash);
                     QTest::keyClick(child<QLineEdit>(pay, "edt_Cash"), Qt::Key_Return);
                     QTest::keyClick(child<QPushButton>(pay, "BtnOk"), Qt::Key_Return);
                 },
                 seen);
}

} // namespace

class TestRetailThroughProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void memberAndWalkInSales();
};

void TestRetailThroughProgram::memberAndWalkInSales()
{
    // The fixture's clock is fixed at this date and time, so the shop data the till reads is the
    // same on every run. The structured binding gives the fixture's members short names, with t
    // used for raw SQL and messages collecting the boxes shown.
    ShopFixture shop(ShopFixture::Shop::Sample, QDateTime(QDate(2026, 12, 15), QTime(15, 30)));
    auto &[t, settings, login, messages, clock, ctx] = shop;
    // Sales mode '2' and a points setting of 10 are written to the database before any window is
    // made, so the windows built by the registry read them.
    t.exec(QStringLiteral("update DataSeting set SaoMaYes = '2', JifenSeting = 10"));
    QList<int> exits;
    // Exit codes are recorded rather than acted on, and the test expects none. The URL handler
    // reports success without opening anything.
    WindowRegistry registry(
            ctx, [&exits](int code) { exits << code; }, [](const QUrl &) { return true; });
    // The code-scanning sale has the product search behind its "手工" as well.
    QVERIFY(child<QPushButton>(*registry.find<TSale3Form>(), "btnQueryHand")->isEnabled());

    TLoginForm &form = registry.login();
    form.show();
    type(child<QLineEdit>(form, "edtUserName"), QStringLiteral("sales"));
    type(child<QLineEdit>(form, "edtUserPWD"), QStringLiteral("sales"));
    QTest::keyClick(child<QLineEdit>(form, "edtUserPWD"), Qt::Key_Return);
    // The main window becomes visible only once the login with the seeded "sales" account has gone
    // through. Enter in the password field is what submits it.
    QVERIFY(registry.mainWindow().isVisible());

    QString seen;
    QString dueShown;
    // The whole till session runs inside the modal bill window opened from "BtnConsume". seen and
    // dueShown are filled there and only checked after "BtnClose" ends that window.
    throughModal([&] { child<QToolButton>(registry.mainWindow(), "BtnConsume")->click(); },
                 [&](QDialog &bill) {
                     // Card 8001 followed by Enter, then Enter on "btnok", loads the member, which
                     // the bill needs before it accepts products.
                     type(child<QLineEdit>(bill, "edt_CardNo"), QStringLiteral("8001"));
                     QTest::keyClick(child<QLineEdit>(bill, "edt_CardNo"), Qt::Key_Return);
                     QTest::keyClick(child<QPushButton>(bill, "btnok"), Qt::Key_Return);
                     scanAndAdd(bill, QStringLiteral("69200112"));

                     // The second item through the product search.
                     throughModal([&bill] { child<QPushButton>(bill, "btnQuery")->click(); },
                                  [](QDialog &goods) {
                                      auto *grid = child<QTableView>(goods, "DBGrid1");
                                      // The brand filter narrows the grid before its first row is
                                      // picked. The mouse click selects the row and the double
                                      // click hands its code back to the bill.
                                      child<QComboBox>(goods, "cb_ProBrand")->setCurrentIndex(2);
                                      const QPoint at =
                                              grid->visualRect(grid->model()->index(0, 1)).center();
                                      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                                      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                                  },
                                  &seen);
                     // The search has already put the chosen code and product into the bill's
                     // fields, so adding the line takes only "btnJoinIn".
                     child<QPushButton>(bill, "btnJoinIn")->click();
                     // The due amount is read before paying, because a completed payment clears
                     // the bill's totals.
                     dueShown = child<QLabel>(bill, "lbl_TotalPrice")->text();
                     payCash(bill, QStringLiteral("308"), &seen);

                     // Switching to a walk-in customer needs no card, so the third item goes
                     // straight to a scan and a cash payment.
                     child<QRadioButton>(bill, "RB_ClientRetail")->click();
                     scanAndAdd(bill, QStringLiteral("69200412"));
                     payCash(bill, QStringLiteral("500"), &seen);
                     child<QPushButton>(bill, "BtnClose")->click();
                 },
                 &seen);

    // One bill window, one product search and two payment dialogs must have opened, in this order.
    QCOMPARE(seen, QStringLiteral("TFrmRetailInputBill TFrmGoodsQuery TFrmPayType TFrmPayType "));
    QCOMPARE(dueShown, QStringLiteral("308"));
    const QString paid = QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!");
    QCOMPARE(messages.shown(), (QStringList { paid, paid }));
    QVERIFY(exits.isEmpty());

    // Runs a query and joins column n of every row with spaces. A query returning no rows gives an
    // empty string.
    auto text = [&t](const QString &sql) {
        Query q(t.db(), sql);
        q.exec();
        QStringList rows;
        while (q.next())
            rows << q.text(QStringLiteral("n"));
        return rows.join(QLatin1Char(' '));
    };
    // Rows come in SaleID order, so the member sale comes first with UserID 1 and the walk-in sale
    // second with UserID 0.
    QCOMPARE(text(QStringLiteral("select UserID as n from S_Sale order by SaleID")),
             QStringLiteral("1 0"));
    QCOMPARE(text(QStringLiteral("select NumAll as n from S_Sale order by SaleID")),
             QStringLiteral("2 1"));
    QCOMPARE(text(QStringLiteral("select AdminID as n from S_Sale order by SaleID")),
             QStringLiteral("2 2"));
    // The member sale totals 308, which is 89 + 219 for its two pieces. The walk-in sale totals
    // 499 for one piece.
    QCOMPARE(text(QStringLiteral("select PriceAll as n from S_Sale order by SaleID")),
             QStringLiteral("308 499"));
    QCOMPARE(text(QStringLiteral("select ProName as n from S_SaleDetail order by SaleDetailID")),
             QStringLiteral("条纹T恤 直筒牛仔裤 呢子短外套"));
    // There are three order lines in all: two on the member's bill and one on the walk-in bill.
    QCOMPARE(text(QStringLiteral("select count(*) as n from S_Order")), QStringLiteral("3"));
    // Pieces sold and left: 1 of 60, 1 of 40, none of 25, 1 of 15.
    QCOMPARE(text(QStringLiteral("select Pro_AllSaleNum as n from Pro_Huo order by Pro_HuoID")),
             QStringLiteral("1 1 0 1"));
    QCOMPARE(text(QStringLiteral("select Pro_AllCunNum as n from Pro_Huo order by Pro_HuoID")),
             QStringLiteral("59 39 25 14"));
    // Each article's sales amount is its selling price times the pieces sold, and 0 for the
    // article left unsold.
    QCOMPARE(text(QStringLiteral("select Pro_AllSaleJinE as n from Pro_Huo order by Pro_HuoID")),
             QStringLiteral("89 219 0 499"));
    // Member 8001: spent 1580 + 308; points 120 + 21 (89 earns 8.9, shown as 0; 219 earns 21).
    for (const auto &[column, value] :
         { std::pair { "User_MoneyAll", "1888" }, std::pair { "User_Num", "141" },
           std::pair { "User_ChuZhi", "300" } })
        QCOMPARE(text(QStringLiteral("select %1 as n from User_Info where User_Card = '8001'")
                              .arg(QLatin1String(column))),
                 QString::fromLatin1(value));
}

QTEST_MAIN(TestRetailThroughProgram)
#include "tst_retail_through_program.moc"
