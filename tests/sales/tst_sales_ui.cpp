// The consumption window and the payment dialog, driven offscreen on the demo shop.

#include "ConsumptionTill.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/DbError.h"
#include "data/InputChecks.h"
#include "data/LoginContext.h"
#include "data/Query.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "till/ui/ReceiptPrinter.h"
#include "widgets/FigureLabel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace vxr;
using namespace vxr::test;

namespace {

// Success message the till records once a sale has posted; tests compare the last or only shown
// message with it to tell that the payment went through.
const QString kPaid = QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！");

// The payment dialog on its own, over member 8003's open order of 3 × 19.9.
struct PayDesk : ConsumptionTill
{
    // The form is never opened here, so only the payment dialog is shown, over the order that
    // openDialog writes directly into S_Order.
    PayDesk() : ConsumptionTill(BrandSource::Scanned) { }

    // Filled by openDialog and handed to the dialog through setRequest.
    PaymentRequest request;

    // Inserts one open line for UserID 3 (quantity 3 at 19.9, line total due) and points the
    // request at that OrderID, card 8003, store 1 and 3 points. Returns whether the dialog became
    // the active window, so callers can QVERIFY it before sending keys. Both strings are
    // dereferenced after Money::parse, so they must parse as money.
    bool openDialog(const char *storedValue, const char *due = "59.7")
    {
        // ProSalePrice2 carries the line total, as threeItemsAt19_9 shows for lines made through
        // the window; RETURNING hands back the new OrderID.
        Query line(t.db(),
                   QStringLiteral("INSERT INTO S_Order (UserID, ProName, ProPrice, ProSalePrice, "
                                  "ProShuliang, ProJifen, ProSalePrice2, ProJifen2) VALUES (3, "
                                  "'x', 19.9, 19.9, 3, 1, :total, 3) RETURNING OrderID"));
        // The total is bound with bindMoney rather than written into the SQL text, so "59.7"
        // reaches the column as a Money value.
        line.bindMoney(QStringLiteral(":total"), *Money::parse(QString::fromLatin1(due))).exec();
        // next() moves onto the single returned row before integer() reads the id.
        line.next();
        // A single order id, so a posted sale should leave openLines() going from 1 to 0.
        request.orderIds = { line.integer(QStringLiteral("OrderID")) };
        request.memberId = 3;
        request.storeId = 1;
        // Card 8003 belongs to member 3; saleToTheMemberOfAMobile finds the sale of 8003 under
        // UserID 3.
        request.enteredCard = QStringLiteral("8003");
        request.amountDue = *Money::parse(QString::fromLatin1(due));
        request.points = Money::fromWhole(3);
        // What the dialog is told the member holds: "100" matches 8003's stored value in the
        // database (100 − 39.7 = 60.3 later), while "0" leaves cash as the only way to pay.
        request.storedValue = *Money::parse(QString::fromLatin1(storedValue));
        pay.setRequest(request);
        pay.show();
        pay.activateWindow();
        // Returns false if the dialog is not active before the wait times out.
        return QTest::qWaitForWindowActive(&pay);
    }
    // Looks up one of the dialog's amount edits by object name, such as edt_Cash, edt_Card or
    // edt_PayZero.
    QLineEdit *amount(const char *name) { return child<QLineEdit>(pay, name); }
    QPushButton *confirm() { return child<QPushButton>(pay, "BtnOk"); }
};

} // namespace

// Each test function builds its own ConsumptionTill fixture on the demo shop, with
// BrandSource::Scanned. It drives the window through the fixture's helpers and checks both the
// widgets and the rows the database holds afterwards. Every slot named with a _data suffix
// supplies the rows for the slot of the same name without it.
class TestSalesUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noStoreSaysWhereToAddOne_data();
    void noStoreSaysWhereToAddOne();
    void loadMember_data();
    void loadMember();
    void mobileSharedByTwoMembers_data();
    void mobileSharedByTwoMembers();
    void saleToTheMemberOfAMobile();
    void joinBuyChecks_data();
    void joinBuyChecks();
    void threeItemsAt19_9();
    void scanAtThePayButtonIsANewCode();
    void deleteLastLineWithoutClicking();
    void closeDeletesTheOpenLines();
    void cancelledPaymentKeepsTheOrder();
    void payFromStoredValue_data();
    void payFromStoredValue();
    void postingFailureKeepsTheDialog();
    void payingAnEmptyOrderIsRefused();
    void changeIsTheDialogsOwn();
    void escapeKeepsTheOpenOrder();
    void computedPriceIsNotCut();
    void orderTotalStaysWithinMoney();
    void typingLimitsCountCharacters();
    void noLinesOfNobodyAtOpening();
    void controlCharactersNeverReachTheDatabase();
};

// Columns: a member loaded first (empty for none), the text passed to loadMember, the last message
// expected (empty for none), and the card and name the labels should show afterwards.
void TestSalesUi::loadMember_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");

    // Blanks around a card are trimmed before the lookup.
    QTest::newRow("blanks around the card") << ""
                                            << "  8001 "
                                            << ""
                                            << "8001"
                                            << "张丽";
    // An ASCII apostrophe as typed finds the card stored with the typographic apostrophe inserted
    // by the test; the label then shows the stored form.
    QTest::newRow("apostrophe as typed") << ""
                                         << "O'1"
                                         << ""
                                         << "O’1"
                                         << "欧一";
    // A card of blanks only counts as empty; the message is shown and no member is loaded.
    QTest::newRow("empty card") << ""
                                << "   "
                                << "卡号不能为空！"
                                << ""
                                << "";
    // A failed lookup leaves the member loaded before it, 8001, in place.
    QTest::newRow("unknown card keeps the member") << "8001"
                                                   << "9999"
                                                   << "没有找到该用户"
                                                   << "8001"
                                                   << "张丽";
    // A text that matches no card is tried as a mobile number; 13800000001 belongs to 8001.
    QTest::newRow("a member's mobile") << ""
                                       << "13800000001"
                                       << ""
                                       << "8001"
                                       << "张丽";
    QTest::newRow("a mobile with blanks around") << "8001"
                                                 << " 13800000002 "
                                                 << ""
                                                 << "8002"
                                                 << "王强";
    // 13800000003 is both the card inserted by the test and 8003's mobile; the card match is the
    // one taken.
    QTest::newRow("a card that looks like a mobile wins") << ""
                                                          << "13800000003"
                                                          << ""
                                                          << "13800000003"
                                                          << "卡三";
    QTest::newRow("a mobile nobody has keeps the member") << "8001"
                                                          << "13800000099"
                                                          << "没有找到该用户"
                                                          << "8001"
                                                          << "张丽";
}

// Runs one lookup per row after optionally loading another member first, then checks the message,
// both labels, enteredCard(), the card edit and where the focus went.
void TestSalesUi::loadMember()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, card);
    QFETCH(QString, name);

    ConsumptionTill till(BrandSource::Scanned);
    // Adds the member whose card holds the typographic apostrophe, used by the "apostrophe as
    // typed" row.
    till.t.exec(QStringLiteral(
            "INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi) VALUES ('O’1', '欧一', 0)"));
    // A card of the shape of a mobile number; 8003 has that number as mobile.
    till.t.exec(QStringLiteral("INSERT INTO User_Info (User_Card, User_Name, User_ChuZhi) VALUES "
                               "('13800000003', '卡三', 0)"));
    // Right after opening, the focus must rest on the card edit.
    QVERIFY(till.open());
    QCOMPARE(focusName(till.form), QStringLiteral("UserCard"));
    if (!before.isEmpty())
        till.loadMember(before);
    // Cleared so last() reflects only the lookup under test; rows that expect no message compare
    // it with an empty string.
    till.messages.clear();

    till.loadMember(typed);
    QCOMPARE(till.messages.last(), message);
    QCOMPARE(till.label("Label16")->text(), card);
    QCOMPARE(till.label("Label17")->text(), name);
    QCOMPARE(till.enteredCard(), card);
    // The card edit is cleared after every lookup, unknown cards included, except an empty card,
    // where the typed blanks stay.
    QCOMPARE(till.edit("UserCard")->text(),
             message == QStringLiteral("卡号不能为空！") ? typed : QString());
    // A found member moves the focus to Edit1, the field for the next code; any message sends it
    // back to UserCard.
    QCOMPARE(focusName(till.form),
             message.isEmpty() ? QStringLiteral("Edit1") : QStringLiteral("UserCard"));
}

// keys are sent to the chooser's grid in order; card is the member expected in Label16 once the
// chooser has closed.
void TestSalesUi::mobileSharedByTwoMembers_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("card"); // the member shown afterwards

    // The grid lists 8001 first and 8004 second, so Enter on the first row takes 8001.
    QTest::newRow("Enter takes the oldest") << QList<int> { Qt::Key_Return } << "8001";
    QTest::newRow("Down and Enter take the next")
            << QList<int> { Qt::Key_Down, Qt::Key_Return } << "8004";
    // Escape closes the chooser with no choice, and 8002, which was loaded before, stays.
    QTest::newRow("Esc chooses nobody, the member stays")
            << QList<int> { Qt::Key_Down, Qt::Key_Escape } << "8002";
}

// Two members share one mobile, so typing it opens a chooser; the test reads the chooser's rows,
// then presses the row's keys.
void TestSalesUi::mobileSharedByTwoMembers()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, card);

    ConsumptionTill till(BrandSource::Scanned);
    // Registered twice before mobiles were kept unique.
    till.t.exec(QStringLiteral("update User_Info set User_Mobi = '13800000001', User_ChuZhi = "
                               "12.5 where User_Card = '8004'"));
    till.t.exec(QStringLiteral("update User_Info set User_ChuZhi = 300 where User_Card = '8001'"));
    QVERIFY(till.open());
    // 8002 is loaded first so that the Escape row can show the previous member kept.
    till.loadMember(QStringLiteral("8002"));
    till.messages.clear();

    // Filled inside the modal callback, while the chooser is still open and before the keys close
    // it.
    QStringList rows;
    type(till.edit("UserCard"), QStringLiteral("13800000001"));
    // withModal runs the first lambda, which raises the chooser, and passes the modal widget to
    // the second; its result is true in the tests where a dialog opens and false where none
    // should.
    const bool opened = withModal([&] { QTest::keyClick(till.edit("UserCard"), Qt::Key_Return); },
                                  [&](QWidget &chooser) {
                                      auto *grid = child<QTableWidget>(chooser, "DBGrid1");
                                      for (int row = 0; row < grid->rowCount(); ++row) {
                                          QStringList cells;
                                          // Each row becomes card|name|mobile|stored value, the
                                          // value with two decimals (300 as 300.00, 12.5 as
                                          // 12.50).
                                          for (int c = 0; c < grid->columnCount(); ++c)
                                              cells << grid->item(row, c)->text();
                                          rows << cells.join(QLatin1Char('|'));
                                      }
                                      // The chooser must be active with DBGrid1 focused, so the
                                      // key clicks move and pick within the grid.
                                      QVERIFY(QTest::qWaitForWindowActive(&chooser));
                                      QCOMPARE(focusName(chooser), QStringLiteral("DBGrid1"));
                                      for (int key : keys)
                                          QTest::keyClick(grid, Qt::Key(key));
                                  });
    QVERIFY(opened);
    QCOMPARE(rows,
             QStringList({ QStringLiteral("8001|张丽|13800000001|300.00"),
                           QStringLiteral("8004|赵敏|13800000001|12.50") }));
    // Choosing from the list, and escaping it, shows no message.
    QCOMPARE(till.messages.shown(), QStringList());
    QCOMPARE(till.label("Label16")->text(), card);
    QCOMPARE(till.enteredCard(), card);
    // Focus goes to Edit1 after a member is chosen, and back to UserCard when nobody was chosen.
    QCOMPARE(focusName(till.form),
             card == QLatin1String("8002") ? QStringLiteral("UserCard") : QStringLiteral("Edit1"));
}

// A sale made after the member was found by mobile is the member's, paid from
// the stored value of the card.
void TestSalesUi::saleToTheMemberOfAMobile()
{
    // A mobile lookup followed by a full card payment, checking that the sale lands on the member
    // behind the mobile.
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("13800000003"));
    QCOMPARE(till.label("Label16")->text(), QStringLiteral("8003"));
    // add scans the code and joins a line of quantity 3 at 19.9, so the order is due 59.70.
    till.add(QStringLiteral("6901010"), QStringLiteral("3"));

    // The payment dialog is modal, so this queued call runs only once the click below has the
    // dialog's event loop running. It puts the whole 59.7 on the card field and confirms with
    // Return.
    QTimer::singleShot(0, &till.pay, [&] {
        type(child<QLineEdit>(till.pay, "edt_Card"), QStringLiteral("59.7"));
        till.messages.clear();
        QTest::keyClick(child<QPushButton>(till.pay, "BtnOk"), Qt::Key_Return);
    });
    // Blocks until the dialog closes.
    till.button("BtnPayMoney")->click();
    QCOMPARE(till.messages.shown(), QStringList { kPaid });
    // 100 − 3 × 19.9 from the card's stored value.
    QCOMPARE(till.storedValue("8003"), *Money::parse(u"40.3"));
    // One sale under UserID 3 and one sale in all: the sale went to 8003 and to no other member.
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_Sale where UserID = 3")), 1);
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_Sale")), 1);
}

// Each row empties or sets one field after a scan, then expects the message and focus that
// BtnJoinBuy leaves. The last row expects success.
void TestSalesUi::joinBuyChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // Label16 stands for "no member": the test simply skips loading one.
    QTest::newRow("1 no member") << "Label16"
                                 << ""
                                 << "请先刷卡！"
                                 << "UserCard";
    // The brand edit emptied after the scan, so the scanned code seems never to have been read.
    QTest::newRow("2 no brand") << "edtMark"
                                << ""
                                << "请先扫码！"
                                << "Edit1";
    QTest::newRow("3 no category") << "Edit2"
                                   << ""
                                   << "请选择分类！"
                                   << "Edit2";
    // Combo rows are cleared by setting the current index to -1; the value column is unused for
    // them.
    QTest::newRow("4 no assistant") << "ComboBox3"
                                    << ""
                                    << "请选择导购！"
                                    << "ComboBox3";
    QTest::newRow("5 no store") << "ComboBox4"
                                << ""
                                << "请选择店名！"
                                << "ComboBox4";
    QTest::newRow("6 no product") << "EditProName"
                                  << ""
                                  << "产品不能为空！"
                                  << "EditProName";
    QTest::newRow("7 no price") << "EditProPrice"
                                << ""
                                << "价格不能为空！"
                                << "EditProPrice";
    // "1O" ends in a letter O, so it is not a number.
    QTest::newRow("8 price not a number") << "EditProPrice"
                                          << "1O"
                                          << "价格只能为数字!"
                                          << "EditProPrice";
    QTest::newRow("9 no sale price") << "EditProSalePrice"
                                     << ""
                                     << "打折价不能为空！"
                                     << "EditProSalePrice";
    // A negative sale price fails the numeric check rather than a range check.
    QTest::newRow("10 sale price not a number") << "EditProSalePrice"
                                                << "-5"
                                                << "打折价只能为数字!"
                                                << "EditProSalePrice";
    // 20 is above the scanned list price of 19.9.
    QTest::newRow("11 sale price above price") << "EditProSalePrice"
                                               << "20"
                                               << "打折价不能大于价格!"
                                               << "EditProSalePrice";
    QTest::newRow("12 no points") << "EditProJIfen"
                                  << ""
                                  << "积分不能为空！"
                                  << "EditProJIfen";
    // A trailing blank makes the points fail the check; the points are not trimmed as the card is.
    QTest::newRow("13 points not a number") << "EditProJIfen"
                                            << "1 "
                                            << "积分只能为数字!"
                                            << "EditProJIfen";
    QTest::newRow("14 no quantity") << "EditProShuliang"
                                    << ""
                                    << "数量不能为空！"
                                    << "EditProShuliang";
    // A fraction is refused, and so is "00", which is zero.
    QTest::newRow("15 quantity 2.5") << "EditProShuliang"
                                     << "2.5"
                                     << "数量只能为正整数!"
                                     << "EditProShuliang";
    QTest::newRow("15 quantity 00") << "EditProShuliang"
                                    << "00"
                                    << "数量只能为正整数!"
                                    << "EditProShuliang";
    // A text that passes the numeric check but is no number stops the handler where it is.
    QTest::newRow("sale price 1.2.3")
            << "EditProSalePrice"
            << "1.2.3" << QStringLiteral("“1.2.3”不是有效的数值。") << "BtnJoinBuy";
    // Money holds four decimals; a sixth would otherwise slip past check 11.
    QTest::newRow("sale price with six decimals")
            << "EditProSalePrice"
            << "19.900001" << QStringLiteral("“19.900001”的小数位数太多，金额最多保留四位小数。")
            << "BtnJoinBuy";
    // Leading zeros are accepted: "007" is stored as quantity 7, the order comes to 7 × 19.9 =
    // 139.30, and the focus moves on to the pay button.
    QTest::newRow("quantity 007 is 7") << "EditProShuliang"
                                       << "007"
                                       << ""
                                       << "BtnPayMoney";
}

// Sets up a member and a scanned product, breaks the one field named by the row, presses
// BtnJoinBuy, then checks the message, the focus and what reached S_Order.
void TestSalesUi::joinBuyChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    // Every row except the no-member row works on member 8001.
    if (field != QLatin1String("Label16"))
        till.loadMember(QStringLiteral("8001"));
    // The scan must have filled the price, or the rows checking the price would test nothing.
    till.scan(QStringLiteral("6901010"));
    QCOMPARE(till.edit("EditProPrice")->text(), QStringLiteral("19.9"));
    // Combos are found by name and cleared; any other field except Label16 gets the row's value.
    if (auto *combo = till.form.findChild<QComboBox *>(field))
        combo->setCurrentIndex(-1);
    else if (field != QLatin1String("Label16"))
        till.edit(field.toLatin1().constData())->setText(value);
    // A changed sale price sets the points again; the check is on the points as typed.
    if (field == QLatin1String("EditProJIfen"))
        till.edit("EditProJIfen")->setText(value);
    // So last() is the message of the click alone.
    till.messages.clear();

    till.button("BtnJoinBuy")->click();
    QCOMPARE(till.messages.last(), message);
    QCOMPARE(focusName(till.form), focus);
    if (message.isEmpty()) {
        // S_Order then holds the single line this click added.
        QCOMPARE(till.number(QStringLiteral("select ProShuliang as n from S_Order")), 7);
        QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("139.30"));
    } else {
        // A failing check adds no line.
        QCOMPARE(till.openLines(), 0);
    }
}

// Walks one sale line through the window: member, scan, discount, quantity 3, join, and the line
// as stored and shown in the grid.
void TestSalesUi::threeItemsAt19_9()
{
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    // Loading a member moves the focus to the code field.
    QCOMPARE(focusName(till.form), QStringLiteral("Edit1"));
    till.scan(QStringLiteral("6901010"));
    // A scan fills category, brand, name, sale price and points, empties Edit1 and moves the focus
    // to BtnJoinBuy.
    QCOMPARE(till.edit("Edit2")->text(), QStringLiteral("上衣"));
    QCOMPARE(till.edit("edtMark")->text(), QStringLiteral("简约风"));
    QCOMPARE(till.edit("EditProName")->text(), QStringLiteral("针织开衫"));
    QCOMPARE(till.edit("EditProSalePrice")->text(), QStringLiteral("19.9"));
    QCOMPARE(till.edit("EditProJIfen")->text(), QStringLiteral("1")); // 1.99 truncated
    QCOMPARE(till.edit("Edit1")->text(), QString());
    QCOMPARE(focusName(till.form), QStringLiteral("BtnJoinBuy"));

    // The discount multiplies the list price exactly.
    till.combo("ComboBox5")->setCurrentText(QStringLiteral("0.9"));
    // 19.9 × 0.9 = 17.91, shown as computed.
    QCOMPARE(till.edit("EditProSalePrice")->text(), QStringLiteral("17.91"));
    till.combo("ComboBox5")->setCurrentText(QStringLiteral("1"));
    // Going back to a discount of 1 restores the list price.
    QCOMPARE(till.edit("EditProSalePrice")->text(), QStringLiteral("19.9"));

    till.edit("EditProShuliang")->setText(QStringLiteral("3"));
    // Return on the focused join button adds the line just as a click does.
    QTest::keyClick(till.button("BtnJoinBuy"), Qt::Key_Return);
    // 3 × 19.9 = 59.70 and 3 × 1 point = 3.00, both shown with two decimals.
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("59.70"));
    QCOMPARE(till.label("JifenAll")->text(), QStringLiteral("3.00"));
    // After joining, the focus moves to the pay button, the product name is cleared and the
    // quantity returns to 1.
    QCOMPARE(focusName(till.form), QStringLiteral("BtnPayMoney"));
    QCOMPARE(till.edit("EditProName")->text(), QString());
    QCOMPARE(till.edit("EditProShuliang")->text(), QStringLiteral("1"));

    // ProSalePrice2 holds the line total, 59.7, not the unit price.
    Query q(till.t.db(), QStringLiteral("select ProSalePrice2 from S_Order"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.money(QStringLiteral("ProSalePrice2")), *Money::parse(u"59.7"));

    // DBGrid2 shows the open lines; column 7 is the total, shown as stored without trailing zeros,
    // and columns 2 and 11 have fixed widths.
    auto *grid = child<QTableView>(till.form, "DBGrid2");
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("总价格"));
    QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("59.7"));
    QCOMPARE(grid->columnWidth(2), 200);
    QCOMPARE(grid->columnWidth(11), 75);
}

// After an item the focus rests on 收款结帐. The next code scanned there is a new
// code, looked up by its Enter; it never opens the payment nor becomes the cash.
// Enter alone still opens the payment.
void TestSalesUi::scanAtThePayButtonIsANewCode()
{
    // Checks that a code scanned while the focus rests on BtnPayMoney is looked up as a product
    // instead of starting the payment.
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("6901010"), QStringLiteral("1"));
    // Joining a line always leaves the focus on the pay button, which is where the next scan
    // arrives.
    QCOMPARE(focusName(till.form), QStringLiteral("BtnPayMoney"));

    // scanAtFocus sends the code and its Enter to the focused widget; no dialog may open.
    const bool paying =
            withModal([&] { scanAtFocus(till.form, QStringLiteral("6901001")); }, [](QWidget &) {});
    QVERIFY(!paying);
    // The new code's product fills the fields, Edit1 is empty again and the focus is back on
    // BtnJoinBuy.
    QCOMPARE(till.edit("EditProName")->text(), QStringLiteral("纯棉T恤"));
    QCOMPARE(till.edit("Edit1")->text(), QString());
    QCOMPARE(focusName(till.form), QStringLiteral("BtnJoinBuy"));
    till.button("BtnJoinBuy")->click();
    // 19.90 already on the order plus 99.00 for the new product gives 118.90.
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("118.90"));

    QString due;
    // Enter alone on the pay button still opens the dialog, which shows the order's total as due.
    const bool opened =
            withModal([&] { pressEnter(till.button("BtnPayMoney")); },
                      [&](QWidget &pay) { due = child<QLineEdit>(pay, "edt_PayMoney")->text(); });
    QVERIFY(opened);
    QCOMPARE(due, QStringLiteral("118.90"));
    // Only opening the dialog posts nothing: there is no sale and both lines are still open.
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(till.openLines(), 2);
}

// Deleting with no row selected removes the line added last.
void TestSalesUi::deleteLastLineWithoutClicking()
{
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("6901001"), QStringLiteral("1"));
    till.add(QStringLiteral("6901010"), QStringLiteral("1"));
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("118.90"));

    // 118.90 − 19.90 = 99.00: the 6901010 line goes and the 6901001 line stays.
    till.button("BtnDeleteItem")->click();
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("99.00"));
    Query q(till.t.db(), QStringLiteral("select ProName from S_Order"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("ProName")), QStringLiteral("纯棉T恤"));
    // Exactly one line is left.
    QVERIFY(!q.next());
}

// Cancel closes the window and deletes the loaded member's open lines but no one else's.
void TestSalesUi::closeDeletesTheOpenLines()
{
    ConsumptionTill till(BrandSource::Scanned);
    // A line of member 2, written before the window opens, must survive the close.
    till.t.exec(
            QStringLiteral("INSERT INTO S_Order (UserID, ProName) VALUES (2, 'another member')"));
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("6901010"), QStringLiteral("2"));
    // openLines counts every S_Order row: member 2's line plus the one just joined.
    QCOMPARE(till.openLines(), 2);

    // After the close only member 2's line is left.
    till.button("BtnCancel")->click();
    QVERIFY(!till.form.isVisible());
    QCOMPARE(till.openLines(), 1);
    QCOMPARE(till.number(QStringLiteral("select UserID as n from S_Order")), 2);
}

// Cancelling the payment clears the window but leaves the member's lines open in S_Order for a
// later visit.
void TestSalesUi::cancelledPaymentKeepsTheOrder()
{
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("6901010"), QStringLiteral("1"));
    bool shown = false;
    // Records that the dialog really was shown before cancelling it.
    QTimer::singleShot(0, &till.pay, [&] {
        shown = till.pay.isVisible();
        child<QPushButton>(till.pay, "btnCancel")->click();
    });
    till.button("BtnPayMoney")->click();
    QVERIFY(shown);

    // The window is emptied, yet the line stays, no sale is written and 8001 still holds 300.
    QCOMPARE(till.label("Label16")->text(), QString());
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QTableView>(till.form, "DBGrid2")->model()->rowCount(), 0);
    QCOMPARE(till.openLines(), 1);
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(till.storedValue("8001"), Money::fromWhole(300));

    // Closing now deletes nothing; the member's lines show again when loaded.
    till.form.close();
    // With no member loaded any more, closing deletes nothing.
    QCOMPARE(till.openLines(), 1);
    // Reopening shows no lines until a member is loaded, and the combos are filled afresh rather
    // than appended to.
    QVERIFY(till.open());
    QCOMPARE(child<QTableView>(till.form, "DBGrid2")->model()->rowCount(), 0);
    QCOMPARE(till.combo("ComboBox3")->count(), 3); // each showing lists everything once
    QCOMPARE(till.combo("ComboBox5")->count(), 20);
    // Loading 8001 again brings back the kept line and its 19.90.
    till.loadMember(QStringLiteral("8001"));
    QCOMPARE(child<QTableView>(till.form, "DBGrid2")->model()->rowCount(), 1);
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("19.90"));
}

// print and printBig go into the shop's PrintYesOrNo and PrintBig; printerFails makes the print
// hook throw; realPrinter sends the receipt to printReceipt; messages lists the messages expected,
// in order.
void TestSalesUi::payFromStoredValue_data()
{
    QTest::addColumn<int>("print");
    QTest::addColumn<int>("printBig");
    QTest::addColumn<bool>("printerFails");
    QTest::addColumn<bool>("realPrinter");
    QTest::addColumn<QStringList>("messages");

    // A printing error is reported before the paid message: the sale is posted either way.
    const QStringList printError { QStringLiteral("打印小票错误，请查看小票打印机设置！"), kPaid };
    // With printing off, the hook is never called, whatever PrintBig says.
    QTest::newRow("no receipt") << 0 << 2 << false << false << QStringList { kPaid };
    QTest::newRow("58 mm receipt") << 1 << 0 << false << false << QStringList { kPaid };
    // Only PrintBig 2 asks for a wide receipt; 0 gives a narrow one.
    QTest::newRow("80 mm receipt") << 1 << 2 << false << false << QStringList { kPaid };
    QTest::newRow("printer fails") << 1 << 1 << true << false << printError;
    // The program's own printer with no default printer on the machine.
    QTest::newRow("no default printer") << 1 << 1 << true << true << printError;
}

// Pays a 59.70 order wholly from 8003's stored value under each print setting, then checks the
// receipt handed to the print hook and that the window is reset for the next member.
void TestSalesUi::payFromStoredValue()
{
    QFETCH(int, print);
    QFETCH(int, printBig);
    QFETCH(bool, printerFails);
    QFETCH(bool, realPrinter);
    QFETCH(QStringList, messages);

    // Never reach a real printer: this CUPS server does not exist.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    ConsumptionTill till(BrandSource::Scanned);
    till.settings.PrintYesOrNo = print;
    till.settings.PrintBig = printBig;
    std::optional<ReceiptRequest> printed;
    // Captures each receipt request so its fields can be checked; the throw makes a failing
    // printer.
    till.pay.setPrintHook([&](const ReceiptRequest &r) {
        printed = r;
        if (realPrinter)
            printReceipt(till.ctx, r);
        else if (printerFails)
            throw std::runtime_error("no printer");
    });
    QVERIFY(till.open());
    // The leading blank is trimmed, so 8003 is loaded.
    till.loadMember(QStringLiteral(" 8003"));
    till.add(QStringLiteral("6901010"), QStringLiteral("3"));

    QString due, focusAfterCard;
    // Inside the open dialog: read the amount due, put all of it on the card, note the focus, then
    // confirm with Return.
    QTimer::singleShot(0, &till.pay, [&] {
        due = child<QLineEdit>(till.pay, "edt_PayMoney")->text();
        type(child<QLineEdit>(till.pay, "edt_Card"), QStringLiteral("59.7"));
        focusAfterCard = focusName(till.pay);
        till.messages.clear();
        QTest::keyClick(child<QPushButton>(till.pay, "BtnOk"), Qt::Key_Return);
    });
    till.button("BtnPayMoney")->click();
    QCOMPARE(due, QStringLiteral("59.70"));
    // Once the card field covers the whole amount due, the focus has moved to BtnOk.
    QCOMPARE(focusAfterCard, QStringLiteral("BtnOk"));
    QCOMPARE(till.messages.shown(), messages);
    // The dialog closes even when printing failed.
    QVERIFY(!till.pay.isVisible());

    // 100 − 59.70 = 40.30 is left on the card; one sale with one detail row for the single order
    // line; no line left open.
    QCOMPARE(till.storedValue("8003"), *Money::parse(u"40.3"));
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_Sale")), 1);
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_SaleDetail")), 1);
    QCOMPARE(till.openLines(), 0);

    // The hook runs only when printing is on.
    QCOMPARE(printed.has_value(), print == 1);
    if (printed) {
        // The receipt carries the new SaleID, cashier 1, the card without the blank, the due text
        // and no cash or change, since the card paid everything.
        QCOMPARE(printed->saleId, till.number(QStringLiteral("select SaleID as n from S_Sale")));
        QCOMPARE(printed->cashierId, 1);
        QCOMPARE(printed->memberCard, QStringLiteral("8003"));
        QCOMPARE(printed->amountDueText, QStringLiteral("59.70"));
        QCOMPARE(printed->cash, Money());
        QCOMPARE(printed->change, Money());
        QCOMPARE(printed->wide, printBig == 2);
    }

    // The window is ready for the next member: assistant and store to choose
    // again, the shop's default discount, an empty order.
    QCOMPARE(till.label("Label16")->text(), QString());
    // Assistant and store are unselected again and the discount is back to 1.
    QCOMPARE(till.combo("ComboBox3")->currentIndex(), -1);
    QCOMPARE(till.combo("ComboBox4")->currentIndex(), -1);
    QCOMPARE(till.combo("ComboBox5")->currentText(), QStringLiteral("1"));
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("0.00"));
    QCOMPARE(focusName(till.form), QStringLiteral("UserCard"));

    // The next scan is priced at once.
    till.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&till.form));
    till.messages.clear();
    till.scan(QStringLiteral("6901010"));
    QCOMPARE(till.messages.shown(), QStringList());
    QCOMPARE(till.edit("EditProSalePrice")->text(), QStringLiteral("19.9"));
}

// A failed insert into S_SaleDetail must leave everything as it was, and the same confirm must
// post once inserts work.
void TestSalesUi::postingFailureKeepsTheDialog()
{
    PayDesk desk;
    QVERIFY(desk.openDialog("100"));
    // From here on, inserts into S_SaleDetail fail with a message containing "injected failure".
    desk.t.failInsertsInto(QStringLiteral("S_SaleDetail"));
    // A split payment: 20 in cash and 39.7 from the card, 59.7 in all.
    type(desk.amount("edt_Cash"), QStringLiteral("20"));
    type(desk.amount("edt_Card"), QStringLiteral("39.7"));
    QTest::keyClick(desk.confirm(), Qt::Key_Return);
    QVERIFY2(desk.messages.last().contains(QStringLiteral("injected failure")),
             qPrintable(desk.messages.last()));
    // The dialog stays open with both amounts as typed; there is no S_Sale row either, even though
    // only the detail insert failed; the stored value is still 100 and the line still open.
    QVERIFY(desk.pay.isVisible());
    QCOMPARE(desk.amount("edt_Cash")->text(), QStringLiteral("20"));
    QCOMPARE(desk.amount("edt_Card")->text(), QStringLiteral("39.7"));
    QCOMPARE(desk.number(QStringLiteral("select count(*) as n from S_Sale")), 0);
    QCOMPARE(desk.storedValue("8003"), Money::fromWhole(100));
    QCOMPARE(desk.openLines(), 1);

    // Once the database takes it, the same confirm posts the sale.
    desk.t.allowInserts(QStringLiteral("S_SaleDetail"));
    // Pressing the same confirm again posts the sale: 100 − 39.7 = 60.3 is left.
    QTest::keyClick(desk.confirm(), Qt::Key_Return);
    QCOMPARE(desk.messages.last(), kPaid);
    QVERIFY(!desk.pay.isVisible());
    QCOMPARE(desk.storedValue("8003"), *Money::parse(u"60.3"));
    QCOMPARE(desk.openLines(), 0);
}

// An order with no lines cannot be paid: a message is shown and the member stays loaded.
void TestSalesUi::payingAnEmptyOrderIsRefused()
{
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    bool dialogShown = false;
    // Records whether the dialog is visible when this runs, then rejects it.
    QTimer::singleShot(0, &till.pay, [&] {
        dialogShown = till.pay.isVisible();
        till.pay.reject();
    });
    till.button("BtnPayMoney")->click();
    QVERIFY(!dialogShown);
    QCOMPARE(till.messages.last(), QStringLiteral("该会员没有购买任何产品，不能收款结帐！"));
    QCOMPARE(till.label("Label16")->text(), QStringLiteral("8001"));
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_Sale")), 0);
}

// Pays 59.7 with 60 in cash and nothing on the card, after putting junk in the change edit.
void TestSalesUi::changeIsTheDialogsOwn()
{
    PayDesk desk;
    // Stored value 0, so cash is the only way to pay.
    QVERIFY(desk.openDialog("0"));
    QVERIFY(desk.amount("edt_PayZero")->isReadOnly());
    // 60 in cash against 59.7 due makes 0.3 of change.
    type(desk.amount("edt_Cash"), QStringLiteral("60"));
    // Whatever stands in the change edit, the dialog works out the change itself.
    desk.amount("edt_PayZero")->setText(QStringLiteral("abc"));
    desk.confirm()->click();
    QCOMPARE(desk.messages.last(), kPaid);
    QCOMPARE(desk.number(QStringLiteral("select count(*) as n from S_Sale")), 1);
}

// Neither Escape in the card edit nor Escape on the form closes the window or touches the open
// order.
void TestSalesUi::escapeKeepsTheOpenOrder()
{
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("6901010"), QStringLiteral("1"));
    QTest::keyClick(till.edit("UserCard"), Qt::Key_Escape);
    QTest::keyClick(&till.form, Qt::Key_Escape);
    QVERIFY(till.form.isVisible());
    QCOMPARE(till.openLines(), 1);
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("19.90"));
}

// A discounted price keeps all four decimals, both in the edit and in S_Order.
void TestSalesUi::computedPriceIsNotCut()
{
    ConsumptionTill till(BrandSource::Scanned);
    till.t.exec(QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2ShouJia, Pro2SortID, "
                               "Pro2BrandID) VALUES ('6909999', '羊绒大衣', 12999.99, 1, 1)"));
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    // The discount is chosen before the scan, so the scanned price comes in already multiplied.
    till.combo("ComboBox5")->setCurrentText(QStringLiteral("0.85"));
    till.scan(QStringLiteral("6909999"));
    // 12999.99 × 0.85 = 11049.9915: ten characters in a nine-character edit.
    QCOMPARE(till.edit("EditProSalePrice")->text(), QStringLiteral("11049.9915"));
    // ProSalePrice holds the unit sale price, which for a quantity of 1 is the same figure.
    till.button("BtnJoinBuy")->click();
    Query q(till.t.db(), QStringLiteral("select ProSalePrice from S_Order"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.money(QStringLiteral("ProSalePrice")), *Money::parse(u"11049.9915"));
}

// Checks the ceiling on an order's total and that the total label draws its widest figure within
// its width.
void TestSalesUi::orderTotalStaysWithinMoney()
{
    ConsumptionTill till(BrandSource::Scanned);
    till.t.exec(QStringLiteral("INSERT INTO Pro2 (Pro2Card, Pro2Name, Pro2ShouJia, Pro2SortID, "
                               "Pro2BrandID) VALUES ('6908888', '貂皮大衣', 999999999, 1, 1)"));
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    // 100 × 999,999,999 = 99,999,999,900: the most an order can hold is just under 100 billion.
    till.add(QStringLiteral("6908888"), QStringLiteral("100"));
    // openLines is compared with a long long constant here.
    QCOMPARE(till.openLines(), 1LL);
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("99999999900.00"));
    QVERIFY(till.messages.shown().isEmpty());

    // A second such line would take the order beyond: refused when it is added.
    till.add(QStringLiteral("6908888"), QStringLiteral("100"));
    QCOMPARE(till.messages.shown(),
             QStringList { QStringLiteral("金额超出范围，请检查数量和价格。") });
    QCOMPARE(till.openLines(), 1LL);
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("99999999900.00"));
    // A line that still fits is taken.
    till.messages.clear();
    // 99,999,999,900 + 19.90 still fits, so this line is added with no message.
    till.add(QStringLiteral("6901010"), QStringLiteral("1"));
    QCOMPARE(till.openLines(), 2LL);
    QVERIFY(till.messages.shown().isEmpty());

    // The widest figure money has is drawn whole, in a smaller size if need be.
    auto *due = qobject_cast<FigureLabel *>(till.label("LabelMoneyAll"));
    QVERIFY(due);
    due->setText(QStringLiteral("99999999999.9999"));
    QVERIFY(QFontMetrics(due->fittingFont()).horizontalAdvance(due->text())
            <= due->contentsRect().width());
    due->setText(QStringLiteral("59.7"));
    QCOMPARE(due->fittingFont().pointSizeF(), due->font().pointSizeF());
}

// The memo's limit of 150 counts characters, so an emoji (two UTF-16 units) counts as one.
void TestSalesUi::typingLimitsCountCharacters()
{
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.scan(QStringLiteral("6901010"));
    // The memo of the sale line, stored in OrderOther.
    QLineEdit *memo = till.edit("EditOrderOther");
    const QString emoji = QStringLiteral("\U0001F600");
    auto commit = [memo](const QString &text) {
        // How an input method hands over a character outside the basic plane.
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(memo, &event);
    };
    memo->setFocus();
    QTest::keyClicks(memo, QString(149, QLatin1Char('a')));
    commit(emoji); // the 150th character
    // 149 letters plus the emoji make 150 characters, though the string is 151 UTF-16 units long,
    // and the memo takes them.
    QCOMPARE(memo->text(), QString(149, QLatin1Char('a')) + emoji);
    // At 150 characters a typed letter and another emoji are both refused.
    QTest::keyClicks(memo, QStringLiteral("b")); // a 151st is refused
    commit(emoji);
    QCOMPARE(memo->text(), QString(149, QLatin1Char('a')) + emoji);

    till.button("BtnJoinBuy")->click();
    // The memo is stored exactly as typed, the emoji included.
    Query q(till.t.db(), QStringLiteral("select OrderOther from S_Order"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("OrderOther")), QString(149, QLatin1Char('a')) + emoji);

    // A limit is on typing only: 150 letters then an emoji keeps the 150.
    till.scan(QStringLiteral("6901010"));
    memo->setFocus();
    QTest::keyClicks(memo, QString(150, QLatin1Char('a')));
    commit(emoji);
    QCOMPARE(memo->text(), QString(150, QLatin1Char('a')));
}

// Lines stored with member 0 are not shown or totalled when the window opens, and delete does not
// touch them.
void TestSalesUi::noLinesOfNobodyAtOpening()
{
    ConsumptionTill till(BrandSource::Scanned);
    // The retail till's lines and lines without a member are stored with member 0.
    till.t.exec(QStringLiteral("INSERT INTO S_Order (UserID, ProName, ProSalePrice2) "
                               "VALUES (0, 'retail line', 10)"));
    QVERIFY(till.open());
    QCOMPARE(child<QTableView>(till.form, "DBGrid2")->model()->rowCount(), 0);
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("0.00"));
    // With no member loaded, delete removes nothing, so the member-0 line is still there.
    till.button("BtnDeleteItem")->click();
    QCOMPARE(till.openLines(), 1);
}

// A card with control characters inside is refused with a message, while a tab at the end is
// trimmed like a blank; control characters in the memo are dropped before the insert.
void TestSalesUi::controlCharactersNeverReachTheDatabase()
{
    // PostgreSQL refuses a NUL that SQLite would keep; neither engine sees one.
    // A card number with one inside is refused, never read as another card.
    ConsumptionTill till(BrandSource::Scanned);
    QVERIFY(till.open());
    // Dropping the NUL and the tab would give 8001, so the card must be refused instead of loaded.
    till.edit("UserCard")->setText(QStringLiteral("80") + QChar(0) + QStringLiteral("01\t"));
    QTest::keyClick(till.edit("UserCard"), Qt::Key_Return);
    QCOMPARE(
            till.messages.shown(),
            QStringList { QStringLiteral(
                    "卡号中有无法识别的字符（控制字符、半个表情符号或看不见的标记），请重新输入卡号。") });
    QVERIFY(till.label("Label16")->text() != QStringLiteral("8001"));
    till.messages.clear();
    // Only the trailing tab: trimmed, and 8001 is loaded without a message.
    till.edit("UserCard")->setText(QStringLiteral("8001\t"));
    QTest::keyClick(till.edit("UserCard"), Qt::Key_Return);
    QCOMPARE(till.messages.shown(), QStringList());
    QCOMPARE(till.label("Label16")->text(), QStringLiteral("8001"));

    till.scan(QStringLiteral("6901010"));
    // The NUL and the trailing ESC are removed, so the memo is stored as the two characters around
    // them.
    till.edit("EditOrderOther")
            ->setText(QStringLiteral("送") + QChar(0) + QStringLiteral("货\x1b"));
    till.button("BtnJoinBuy")->click();
    QCOMPARE(till.messages.shown(), QStringList());
    Query q(till.t.db(), QStringLiteral("select OrderOther from S_Order"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.text(QStringLiteral("OrderOther")), QStringLiteral("送货"));
}

// Group 99 (administrator) gets a second line telling where stores are added; group 1
// (salesperson) gets only the first.
void TestSalesUi::noStoreSaysWhereToAddOne_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");
    const QString noStore = QStringLiteral("数据库中没有找到本店的资料，请与管理员联系。");
    QTest::newRow("administrator")
            << "99" << noStore + QStringLiteral("\n管理员可以在 设置 → 店名管理 中添加本店。");
    QTest::newRow("salesperson") << "1" << noStore;
}

// With no store, open() still succeeds but shows the message; a member lookup shows it again and
// the form ends up hidden.
void TestSalesUi::noStoreSaysWhereToAddOne()
{
    QFETCH(QString, group);
    QFETCH(QString, message);

    // A shop made without the sample and without a store.
    ConsumptionTill till(BrandSource::Scanned);
    // Deletes every store before the window opens.
    till.t.exec(QStringLiteral("delete from SL_Store"));
    till.login.MyAdminGroup = group;
    QVERIFY(till.open());
    QCOMPARE(till.messages.shown(), QStringList { message });
    till.messages.clear();
    till.loadMember(QStringLiteral("8001"));
    QCOMPARE(till.messages.shown(), QStringList { message });
    QVERIFY(!till.form.isVisible());
}

// QTEST_MAIN supplies main() with a QApplication; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestSalesUi)
#include "tst_sales_ui.moc"
