// The retail bill, its payment dialog and the product search, driven offscreen
// on the sample shop as an operator drives them.

#include "ShopFixture.h"
#include "TestMoney.h"
#include "WidgetDriver.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/Query.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "retail/RetailBills.h"
#include "retail/ui/TFrmGoodsQuery.h"
#include "retail/ui/TFrmPayType.h"
#include "retail/ui/TFrmRetailInputBill.h"
#include "sales/ui/TSale3Form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <stdexcept>

using namespace vxr;
using namespace vxr::test;

namespace {

// Every successful payment shows this message once, so the tests compare the collected messages
// against one or more copies of it.
const QString kPaid = QStringLiteral("收款结帐成功，请刷卡，操作下一位客户!");
// When a product's category and brand are both missing, one scan shows this same text twice.
const QString kNoCategory = QStringLiteral("根据录入的产品条码在产品类中没有找到对应的产品类别!");

// One till of the stock system on a fresh sample shop, 14 March 2026, points
// rate 10: the bill window wired to its payment dialog and the product search.
struct Till : ShopFixture
{
    // All three windows are built on the fixture's ctx, and Till wires them together in its
    // constructor. printed collects each receipt the payment dialog hands to its print hook,
    // instead of anything being printed.
    TFrmRetailInputBill bill { ctx };
    TFrmPayType pay { ctx };
    TFrmGoodsQuery goods { ctx };
    QList<ReceiptRequest> printed;

    Till()
    {
        // Points rate 10 and sales mode '2' are written to the database, and loadShopSettings then
        // reads the database into settings so the windows see the new values.
        t.exec(QStringLiteral("update DataSeting set JifenSeting = 10, SaoMaYes = '2'"));
        loadShopSettings(db(), settings);
        // The bill calls the search with a handBack function, and the search calls that function
        // with the code the operator picks. The code reaches the bill's barcode field that way.
        bill.setPaymentDialog(&pay);
        bill.setProductSearch([this](std::function<void(const QString &)> handBack) {
            goods.search(std::move(handBack));
        });
        // Receipts go to printed rather than a printer. walkInBillPaidWithReceipt later swaps in a
        // hook that throws.
        pay.setPrintHook([this](const ReceiptRequest &r) { printed << r; });
    }

    // Returns false when the window never becomes active, so each caller wraps it in QVERIFY
    // rather than typing into an inactive window.
    bool open(QDialog &window)
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    bool open() { return open(bill); }

    QLineEdit *edit(const char *name) { return child<QLineEdit>(bill, name); }
    QLabel *label(const char *name) { return child<QLabel>(bill, name); }
    QPushButton *button(const char *name) { return child<QPushButton>(bill, name); }
    QComboBox *combo(const char *name) { return child<QComboBox>(bill, name); }
    QRadioButton *radio(const char *name) { return child<QRadioButton>(bill, name); }
    QTableView *grid() { return child<QTableView>(bill, "DBGrid1"); }
    QString billNo() { return label("lbl_BillNo")->text(); }

    // Enter in the card field only moves the focus to "btnok" (memberCustomer checks this), and
    // the Enter on "btnok" does the lookup.
    void loadMember(const QString &card)
    {
        type(edit("edt_CardNo"), card);
        QTest::keyClick(edit("edt_CardNo"), Qt::Key_Return);
        QTest::keyClick(button("btnok"), Qt::Key_Return);
    }
    void scan(const QString &barcode)
    {
        type(edit("edt_ProdTiao"), barcode);
        QTest::keyClick(edit("edt_ProdTiao"), Qt::Key_Return);
    }
    // An empty discountPrice keeps the discount price the scan filled in. The quantity is set
    // directly with setText, so that even values that cannot be typed, such as letters or an empty
    // field, reach the add.
    void add(const QString &barcode, const QString &discountPrice, const QString &quantity)
    {
        scan(barcode);
        if (!discountPrice.isEmpty())
            type(edit("edt_DisCountPrice"), discountPrice);
        edit("edt_Num")->setText(quantity);
        button("btnJoinIn")->click();
    }
    // Gives the amount due and the pieces as "amount/pieces", for example "378.1/2" after two
    // pieces at 189.05.
    QString totals()
    {
        return label("lbl_TotalPrice")->text() + QLatin1Char('/') + label("lbl_TotalNum")->text();
    }
    // Counts the order lines stored in the database for one bill number, which is independent of
    // what the grid shows.
    qint64 storedLines(const QString &billNo)
    {
        Query q(db(), QStringLiteral("select count(*) as n from S_Order where FBillNo = :b"));
        q.bind(QStringLiteral(":b"), billNo).exec();
        q.next();
        return q.integer(QStringLiteral("n"));
    }
    qint64 sales() { return number(QStringLiteral("select count(*) as n from S_Sale")); }
    // The labels are joined by '|' in this order, and the expected strings in memberCustomer_data
    // follow the same order, with empty fields left between the bars.
    QStringList memberLabels()
    {
        QStringList texts;
        for (const char *name :
             { "lbl_CardNo", "lbl_Name", "lbl_Gender", "lbl_JiFen", "lbl_SalePrice",
               "lbl_ChuZhiJinE", "lbl_Job", "lbl_Mobi", "lbl_Tel", "lbl_Address", "lbl_Memo" })
            texts << label(name)->text();
        return texts;
    }
    // Opens the payment dialog from "收款结账" and runs check on it once it is up.
    bool payWith(const std::function<void(QDialog &)> &check)
    {
        // Returns withModal's result, which is false when "btnPayMoney" opens no modal window.
        // cancelledPaymentKeepsTheBill relies on this when no member is loaded.
        return withModal([this] { button("btnPayMoney")->click(); },
                         [&](QWidget &w) {
                             auto &dialog = static_cast<QDialog &>(w);
                             if (!QTest::qWaitForWindowActive(&dialog))
                                 return;
                             check(dialog);
                         });
    }
};

// A double click as a mouse gives it: the first press picks the row.
void doubleClickRow(QTableView *grid, int row)
{
    // Clicks the centre of the row's cell in column 1, since the double click alone would not
    // first make the row current.
    const QPoint at = grid->visualRect(grid->model()->index(row, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void typeInto(QDialog &dialog, const char *name, const QString &text)
{
    type(child<QLineEdit>(dialog, name), text);
}

} // namespace

// QTest runs each private slot as a test, and each _data slot supplies the rows for the slot with
// the same name minus the suffix.
class TestRetailUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void memberCustomer_data();
    void memberCustomer();
    void walkInCustomerAndBack();
    void scanFillsTheProduct();
    void scanMessages_data();
    void scanMessages();
    void addAndDeleteKeepTotalsWithTheLines();
    void quantityRefused_data();
    void quantityRefused();
    void barcodeTypedWithoutScanning();
    void nextBillAlwaysStartsEmpty();
    void listsHoldEveryRow();
    void currentRowOnMoneyGreen();
    void memberBillPaidAndNextBillReady();
    void walkInBillPaidWithReceipt();
    void cancelledPaymentKeepsTheBill();
    void scanAtThePayButtonIsANewBarcode();
    void productSearchHandsCodeToTheBill();
    void productSearchHandsCodeToTheScanningSale();
    void productSearchPrintsTagsOfTheListedBarcodes();
};

void TestRetailUi::memberCustomer_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("focus");

    // The spaces around the card are typed too, and the member still loads, with the card field
    // showing plain "8001". The labels' empty fields are the phone and the memo.
    QTest::newRow("card found") << " 8001 "
                                << ""
                                << "8001|张丽|女|120|1580|300|教师|13800000001||本市中山路12号|"
                                << "edt_ProdTiao";
    // A blank card gives the "empty" message, not the "unknown" one. No label is filled and the
    // focus returns to the card field.
    QTest::newRow("card empty") << "  "
                                << "会员卡卡号不能为空,请先输入会员卡号!"
                                << "||||||||||"
                                << "edt_CardNo";
    QTest::newRow("card unknown") << "9999"
                                  << "录入的卡号不正确,请核对录入的卡号是否正确!"
                                  << "||||||||||"
                                  << "edt_CardNo";
    // A member's mobile number loads the same member as the card does.
    QTest::newRow("the member's mobile")
            << "13800000001"
            << ""
            << "8001|张丽|女|120|1580|300|教师|13800000001||本市中山路12号|"
            << "edt_ProdTiao";
    QTest::newRow("a mobile nobody has") << "13800000099"
                                         << "录入的卡号不正确,请核对录入的卡号是否正确!"
                                         << "||||||||||"
                                         << "edt_CardNo";
}

void TestRetailUi::memberCustomer()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, labels);
    QFETCH(QString, focus);

    Till till;
    QVERIFY(till.open());
    QCOMPARE(focusName(till.bill), QStringLiteral("edt_CardNo"));
    // A fresh sample shop on this date gives this bill number, and the bill date label shows the
    // clock's date.
    QCOMPARE(till.billNo(), QStringLiteral("20263141"));
    QCOMPARE(till.label("lbl_BillDate")->text(), QStringLiteral("2026-03-14"));
    type(till.edit("edt_CardNo"), typed);
    QTest::keyClick(till.edit("edt_CardNo"), Qt::Key_Return);
    QCOMPARE(focusName(till.bill), QStringLiteral("btnok"));
    QTest::keyClick(till.button("btnok"), Qt::Key_Return);

    // Rows with no message expect no message box at all.
    QCOMPARE(till.messages.shown(), message.isEmpty() ? QStringList() : QStringList { message });
    QCOMPARE(till.memberLabels().join(QLatin1Char('|')), labels);
    QCOMPARE(focusName(till.bill), focus);
    // The card field shows the card of the member loaded, however found.
    if (message.isEmpty())
        QCOMPARE(till.edit("edt_CardNo")->text(), QStringLiteral("8001"));
}

void TestRetailUi::walkInCustomerAndBack()
{
    Till till;
    QVERIFY(till.open());
    QCOMPARE(till.billNo(), QStringLiteral("20263141"));
    // A stored card beginning with "XX" does not change the walk-in number shown below it.
    till.t.exec(QStringLiteral("insert into User_Info (User_Card, User_Name) values ('XX1', 'a')"));

    // Choosing a walk-in moves the bill number from 20263141 to 20263142. The walk-in number is
    // "XX" followed by that new bill number, and the card field is emptied and disabled.
    till.radio("RB_ClientRetail")->click();
    QCOMPARE(till.label("lbl_RetailNo")->text(), QStringLiteral("XX20263142"));
    QCOMPARE(till.billNo(), QStringLiteral("20263142"));
    QVERIFY(!till.edit("edt_CardNo")->isEnabled());
    QCOMPARE(till.edit("edt_CardNo")->text(), QString());
    QCOMPARE(focusName(till.bill), QStringLiteral("edt_ProdTiao"));

    // A walk-in can buy: the product is found.
    till.scan(QStringLiteral("69200112"));
    QCOMPARE(till.edit("edt_ProdName")->text(), QStringLiteral("条纹T恤"));

    // Back in member mode the walk-in number goes, but the bill number stays 20263142 instead of
    // moving on again.
    till.radio("RB_CardNo")->click();
    QCOMPARE(till.label("lbl_RetailNo")->text(), QString());
    QVERIFY(till.edit("edt_CardNo")->isEnabled());
    QCOMPARE(till.billNo(), QStringLiteral("20263142"));
    QCOMPARE(focusName(till.bill), QStringLiteral("edt_CardNo"));
    QVERIFY(till.messages.shown().isEmpty());
}

void TestRetailUi::scanFillsTheProduct()
{
    Till till;
    // Article 2 gets price 200 and a memo, so the scan must show these stored values and not the
    // sample's.
    till.t.exec(QStringLiteral("update Pro_Huo set Pro_ShouJia = 200, Pro_Other = '新款' where "
                               "Pro_HuoID = 2"));
    QVERIFY(till.open());
    QStringList factors;
    // The list holds 19 factors, from 1 down to 0.10 in steps of 0.05.
    for (int i = 0; i < till.combo("cb_DisCount")->count(); ++i)
        factors << till.combo("cb_DisCount")->itemText(i);
    QCOMPARE(factors.join(QLatin1Char(' ')),
             QStringLiteral("1 0.95 0.90 0.85 0.80 0.75 0.70 0.65 0.60 0.55 0.50 0.45 0.40 0.35 "
                            "0.30 0.25 0.20 0.15 0.10"));

    till.loadMember(QStringLiteral("8001"));
    // A factor picked before the scan does not carry over: the scan resets it to "1" and the
    // discount price to the full price.
    till.combo("cb_DisCount")->setCurrentIndex(5);
    till.scan(QStringLiteral("69200212"));
    QCOMPARE(till.edit("edt_ProdName")->text(), QStringLiteral("直筒牛仔裤"));
    QCOMPARE(till.edit("edt_Price")->text(), QStringLiteral("200"));
    QCOMPARE(till.combo("cb_DisCount")->currentText(), QStringLiteral("1"));
    QCOMPARE(till.edit("edt_DisCountPrice")->text(), QStringLiteral("200"));
    // 200 at points rate 10 gives 20 points.
    QCOMPARE(till.edit("edt_JiFen")->text(), QStringLiteral("20"));
    QCOMPARE(till.edit("edt_SortName")->text(), QStringLiteral("裤子"));
    QCOMPARE(till.edit("edt_Brand")->text(), QStringLiteral("森林人"));
    QCOMPARE(till.edit("edt_Memo")->text(), QStringLiteral("新款"));
    QCOMPARE(till.edit("edt_Num")->text(), QStringLiteral("1"));
    QCOMPARE(till.combo("cb_DaoGou")->currentText(), QStringLiteral("小王"));
    QCOMPARE(till.combo("cb_Store")->currentText(), QStringLiteral("总店"));

    // 0.85 of 200 is 170, which earns 17 points; 0.45 of 200 is 90, below 10 points.
    till.combo("cb_DisCount")->setCurrentIndex(3);
    QCOMPARE(till.edit("edt_DisCountPrice")->text(), QStringLiteral("170"));
    QCOMPARE(till.edit("edt_JiFen")->text(), QStringLiteral("17"));
    till.combo("cb_DisCount")->setCurrentIndex(11);
    QCOMPARE(till.edit("edt_DisCountPrice")->text(), QStringLiteral("90"));
    QCOMPARE(till.edit("edt_JiFen")->text(), QStringLiteral("0"));
    // A typed discount price: letters never reach it, a second point neither.
    type(till.edit("edt_DisCountPrice"), QStringLiteral("1a99.5.5"));
    QCOMPARE(till.edit("edt_DisCountPrice")->text(), QStringLiteral("199.55"));
    QCOMPARE(till.edit("edt_JiFen")->text(), QStringLiteral("19.9"));
    QVERIFY(till.messages.shown().isEmpty());
}

void TestRetailUi::scanMessages_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("product"); // name|category|brand afterwards

    // These are the names left by scanning 69200412 while setting up. A failed scan must leave
    // them standing.
    const QString before = QStringLiteral("呢子短外套|外套|雅衣");
    // Without a member, the scan goes through "BtnScanCode" instead of Enter. Nothing was scanned
    // before it, so every name is empty.
    QTest::newRow("no customer") << false << ""
                                 << "69200112"
                                 << QStringList { QStringLiteral("请先录入会员卡信息!") }
                                 << "edt_CardNo"
                                 << "||";
    QTest::newRow("no barcode") << true << ""
                                << " " << QStringList { QStringLiteral("产品条码不能为空!") }
                                << "edt_ProdTiao" << before;
    QTest::newRow("unknown barcode")
            << true << ""
            << "69209999"
            << QStringList { QStringLiteral("录入的产品条码不正确, 请验证录入的产品条码是否正确!") }
            << "edt_ProdTiao" << before;
    QTest::newRow("style missing")
            << true << "delete from Pro_Kuan where Pro_KuanID = 1"
            << "69200112"
            << QStringList { QStringLiteral("根据录入的产品条码,没有找到对应的货号!") }
            << "edt_ProdTiao" << before;
    // The names of the product looked up before do not stay.
    QTest::newRow("category and brand missing")
            << true << "update Pro_Huo set Pro_SordID = 0, Pro_BrankID = 0 where Pro_HuoID = 1"
            << "69200112" << QStringList { kNoCategory, kNoCategory } << "edt_ProdTiao"
            << "条纹T恤||";
}

void TestRetailUi::scanMessages()
{
    QFETCH(bool, customer);
    QFETCH(QString, damage);
    QFETCH(QString, barcode);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(QString, product);

    Till till;
    QVERIFY(till.open());
    if (customer) {
        till.loadMember(QStringLiteral("8001"));
        till.scan(QStringLiteral("69200412"));
    }
    // The damage comes after the setup scan, so only the lookup under test meets the broken data.
    if (!damage.isEmpty())
        till.t.exec(damage);
    // Clearing drops the messages from setting up, so only the messages from this scan are
    // compared.
    till.messages.clear();
    if (customer) {
        till.scan(barcode);
    } else {
        till.edit("edt_ProdTiao")->setText(barcode);
        till.button("BtnScanCode")->click();
    }
    QCOMPARE(till.messages.shown(), messages);
    QCOMPARE(focusName(till.bill), focus);
    QCOMPARE(QStringList({ till.edit("edt_ProdName")->text(), till.edit("edt_SortName")->text(),
                           till.edit("edt_Brand")->text() })
                     .join(QLatin1Char('|')),
             product);
    // After an unknown barcode, the barcode stays selected so the next scan replaces it.
    if (messages.first().startsWith(QStringLiteral("录入的产品条码不正确")))
        QCOMPARE(till.edit("edt_ProdTiao")->selectedText(), barcode);
}

void TestRetailUi::addAndDeleteKeepTotalsWithTheLines()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    const QString bill = till.billNo();

    // 189.05 is stored as 189; the amount due grows by 189.05 a piece.
    till.add(QStringLiteral("69200112"), QStringLiteral("189.05"), QStringLiteral("2"));
    QCOMPARE(till.totals(), QStringLiteral("378.1/2"));
    QCOMPARE(till.number(QStringLiteral("select ProSalePrice as n from S_Order")), 189);
    QCOMPARE(till.grid()->model()->rowCount(), 1);
    QCOMPARE(focusName(till.bill), QStringLiteral("edt_ProdTiao"));
    // A line added clears the product fields back to their empty values and quantity 1, ready for
    // the next scan.
    for (const char *name :
         { "edt_ProdTiao", "edt_SortName", "edt_Brand", "edt_ProdName", "edt_Memo" })
        QCOMPARE(till.edit(name)->text(), QString());
    QCOMPARE(till.edit("edt_Price")->text(), QStringLiteral("0"));
    QCOMPARE(till.edit("edt_DisCountPrice")->text(), QStringLiteral("0"));
    QCOMPARE(till.edit("edt_JiFen")->text(), QStringLiteral("0"));
    QCOMPARE(till.edit("edt_Num")->text(), QStringLiteral("1"));

    till.add(QStringLiteral("69200212"), QStringLiteral("50"), QStringLiteral("3"));
    // 378.1 + 3 × 50 = 528.1 due and 2 + 3 = 5 pieces.
    QCOMPARE(till.totals(), QStringLiteral("528.1/5"));
    QCOMPARE(till.grid()->model()->rowCount(), 2);
    // Column 8 of the second line holds its discount price of 50.
    QCOMPARE(till.grid()->model()->index(1, 8).data().toString(), QStringLiteral("50"));

    // Deleting takes away what adding put in, the 0.05 of each piece included.
    QCOMPARE(till.grid()->currentIndex().row(), 0);
    // Row 0 is current, so the 189.05 line goes first: 528.1 − 378.1 = 150 and 5 − 2 = 3 pieces.
    // Its stored line is deleted too.
    till.button("btnDeletItem")->click();
    QCOMPARE(till.totals(), QStringLiteral("150/3"));
    QCOMPARE(till.grid()->model()->rowCount(), 1);
    QCOMPARE(till.storedLines(bill), 1);
    till.button("btnDeletItem")->click();
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    QCOMPARE(till.storedLines(bill), 0);
    // Nothing left: nothing happens, nothing is asked.
    till.button("btnDeletItem")->click();
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    QVERIFY(till.messages.shown().isEmpty());
}

void TestRetailUi::quantityRefused_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::newRow("zero") << "0";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("negative") << "-2";
    QTest::newRow("letters") << "两件";
    QTest::newRow("empty") << "";
}

void TestRetailUi::quantityRefused()
{
    QFETCH(QString, quantity);
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    // The first line, 89 for one piece, must stay untouched by the refused second one.
    till.add(QStringLiteral("69200112"), QString(), QStringLiteral("1"));
    till.add(QStringLiteral("69200212"), QString(), quantity);
    QCOMPARE(till.messages.shown(), QStringList { QStringLiteral("数量必须是大于0的整数!") });
    QCOMPARE(focusName(till.bill), QStringLiteral("edt_Num"));
    QCOMPARE(till.totals(), QStringLiteral("89/1"));
    QCOMPARE(till.storedLines(till.billNo()), 1);
    // What was typed stays for the operator to correct.
    QCOMPARE(till.edit("edt_ProdName")->text(), QStringLiteral("直筒牛仔裤"));
    till.edit("edt_Num")->setText(QStringLiteral("2"));
    till.button("btnJoinIn")->click();
    // With quantity 2 the same line goes in: 89 + 2 × 219 = 527 due and 1 + 2 = 3 pieces.
    QCOMPARE(till.totals(), QStringLiteral("527/3"));
}

void TestRetailUi::barcodeTypedWithoutScanning()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.scan(QStringLiteral("69200112"));
    // The fields show article 1; the barcode now names article 2.
    till.edit("edt_ProdTiao")->setText(QStringLiteral("69200212"));
    // The line fields still hold article 1's scan, so adding under a different barcode is refused
    // rather than adding article 1.
    till.button("btnJoinIn")->click();
    QCOMPARE(till.messages.shown(),
             QStringList { QStringLiteral("请先扫描该条码的产品，再加入!") });
    // An unknown barcode at the add gives a shorter message than the one an unknown barcode gives
    // at a scan.
    till.edit("edt_ProdTiao")->setText(QStringLiteral("69209999"));
    till.button("btnJoinIn")->click();
    QCOMPARE(till.messages.last(), QStringLiteral("录入的产品条码不正确!"));
    QCOMPARE(focusName(till.bill), QStringLiteral("edt_ProdTiao"));
    QCOMPARE(till.storedLines(till.billNo()), 0);
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
}

void TestRetailUi::nextBillAlwaysStartsEmpty()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("69200112"), QString(), QStringLiteral("1"));
    const QString first = till.billNo();
    QCOMPARE(till.totals(), QStringLiteral("89/1"));

    // An unknown card clears the bill: its line stays behind under its number and
    // does not come back with the next line.
    till.loadMember(QStringLiteral("9999"));
    QVERIFY(till.billNo() != first);
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    QCOMPARE(till.grid()->model()->rowCount(), 0);
    QCOMPARE(till.storedLines(first), 1);
    till.loadMember(QStringLiteral("8002"));
    till.add(QStringLiteral("69200212"), QString(), QStringLiteral("1"));
    QCOMPARE(till.totals(), QStringLiteral("219/1"));
    QCOMPARE(till.grid()->model()->rowCount(), 1);

    // Choosing a walk-in starts a new bill.
    const QString second = till.billNo();
    till.radio("RB_ClientRetail")->click();
    QVERIFY(till.billNo() != second);
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    QCOMPARE(till.grid()->model()->rowCount(), 0);
    // Two pieces at 259 make 518.
    till.add(QStringLiteral("69200312"), QString(), QStringLiteral("2"));
    QCOMPARE(till.totals(), QStringLiteral("518/2"));

    // The close box ends the bill; the next showing is a new, empty bill.
    const QString third = till.billNo();
    // Closing and reopening the window gives a new number, member mode and empty fields.
    till.bill.close();
    QVERIFY(!till.bill.isVisible());
    QVERIFY(till.open());
    QVERIFY(till.billNo() != third);
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    QCOMPARE(till.grid()->model()->rowCount(), 0);
    QCOMPARE(till.memberLabels().join(QString()), QString());
    QCOMPARE(till.label("lbl_RetailNo")->text(), QString());
    QVERIFY(till.radio("RB_CardNo")->isChecked());
    QCOMPARE(till.edit("edt_ProdName")->text(), QString());
    // Each showing lists every assistant and store once.
    QCOMPARE(till.combo("cb_DaoGou")->count(), 3);
    QCOMPARE(till.combo("cb_Store")->count(), 2);

    // "取消" too.
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("69200112"), QString(), QStringLiteral("1"));
    till.button("BtnClose")->click();
    QVERIFY(!till.bill.isVisible());
    QVERIFY(till.open());
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    // The search flag is back to "0" after reopening. productSearchHandsCodeToTheBill sees it at
    // "1" while the search is open.
    QCOMPARE(till.label("lbl_QueryFlag")->text(), QStringLiteral("0"));
    // Esc does not throw a bill away.
    QTest::keyClick(till.edit("edt_CardNo"), Qt::Key_Escape);
    QVERIFY(till.bill.isVisible());
    // The only message over the whole test is the one from card 9999 near the start. Esc, closing
    // and reopening add none.
    QVERIFY(till.messages.shown()
            == QStringList { QStringLiteral("录入的卡号不正确,请核对录入的卡号是否正确!") });
}

void TestRetailUi::listsHoldEveryRow()
{
    Till till;
    // One assistant and one store are marked not on show, and the bill must still list both.
    till.t.exec(QStringLiteral("update SL_Daogou set DaogouShow = 0 where DaogouName = '小李'"));
    till.t.exec(QStringLiteral("update SL_Store set StoreShow = 0 where StoreName = '东门分店'"));
    QVERIFY(till.open());
    auto items = [](QComboBox *list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->itemText(i);
        return names;
    };
    // The stock system's till lists every row of the two tables, in table order.
    QCOMPARE(items(till.combo("cb_DaoGou")),
             QStringLiteral("小王 小李 小张").split(QLatin1Char(' ')));
    QCOMPARE(items(till.combo("cb_Store")),
             QStringLiteral("总店 东门分店").split(QLatin1Char(' ')));
    // A line can go to the store that is not on show elsewhere.
    till.loadMember(QStringLiteral("8001"));
    till.scan(QStringLiteral("69200112"));
    till.combo("cb_Store")->setCurrentIndex(1);
    till.button("btnJoinIn")->click();
    // The line is stored with StoreID 2, the second row of the store list.
    QCOMPARE(till.number(QStringLiteral("select StoreID as n from S_Order")), 2);

    // The member sale window offers only the rows on show.
    till.t.exec(QStringLiteral("update DataSeting set SaoMaYes = '1'"));
    TSale3Form sale(till.ctx);
    QVERIFY(till.open(sale));
    QCOMPARE(items(child<QComboBox>(sale, "ComboBox3")),
             QStringLiteral("小王 小张").split(QLatin1Char(' ')));
    QCOMPARE(items(child<QComboBox>(sale, "ComboBox4")), QStringList { QStringLiteral("总店") });
    sale.close();
}

void TestRetailUi::currentRowOnMoneyGreen()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("69200112"), QString(), QStringLiteral("1"));
    till.add(QStringLiteral("69200212"), QString(), QStringLiteral("1"));
    QTableView *grid = till.grid();
    // Row 1 is made current and the focus is taken from the grid, so the row's colour is the one
    // shown for an unfocused grid.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    grid->clearFocus();
    const QImage image = grid->viewport()->grab().toImage();
    // Samples a pixel two pixels in from the right edge of the column 3 cell, at the cell's mid
    // height.
    auto colourAt = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 3));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    };
    QCOMPARE(colourAt(1), QColor(192, 220, 192));
    QVERIFY(colourAt(0) != QColor(192, 220, 192));
}

void TestRetailUi::memberBillPaidAndNextBillReady()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.add(QStringLiteral("69200112"), QString(), QStringLiteral("2"));
    // 2 × 89 + 189.05 = 367.05 due for 3 pieces.
    till.add(QStringLiteral("69200212"), QStringLiteral("189.05"), QStringLiteral("1"));
    const QString bill = till.billNo();
    QCOMPARE(till.totals(), QStringLiteral("367.05/3"));

    // Stored value 300 and cash 67.05.
    QString due;
    QVERIFY(till.payWith([&](QDialog &pay) {
        due = child<QLineEdit>(pay, "edt_PayMoney")->text();
        // 67.05 in cash and 300 from stored value together cover the 367.05 due.
        typeInto(pay, "edt_Cash", QStringLiteral("67.05"));
        typeInto(pay, "edt_Card", QStringLiteral("300"));
        QTest::keyClick(child<QLineEdit>(pay, "edt_Card"), Qt::Key_Return);
        QTest::keyClick(child<QPushButton>(pay, "BtnOk"), Qt::Key_Return);
    }));
    QCOMPARE(due, QStringLiteral("367.05"));
    QCOMPARE(till.messages.shown(), QStringList { kPaid });
    QVERIFY(!till.pay.isVisible());
    // No receipt: the shop's print setting is off.
    QVERIFY(till.printed.isEmpty());

    // The next customer: a new bill number, nothing listed, member mode.
    QVERIFY(till.billNo() != bill);
    QVERIFY(!till.billNo().isEmpty());
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    QCOMPARE(till.grid()->model()->rowCount(), 0);
    QCOMPARE(till.memberLabels().join(QString()), QString());
    QCOMPARE(till.edit("edt_Price")->text(), QStringLiteral("0"));
    QVERIFY(till.radio("RB_CardNo")->isChecked());
    QCOMPARE(focusName(till.bill), QStringLiteral("edt_CardNo"));

    Query sale(till.db(), QStringLiteral("select * from S_Sale"));
    sale.exec();
    QVERIFY(sale.next());
    // The stored sale number is the bill number with "零售" in front of it.
    QCOMPARE(sale.text(QStringLiteral("FBillNo")), QStringLiteral("零售") + bill);
    QCOMPARE(sale.integer(QStringLiteral("UserID")), 1);
    QCOMPARE(sale.integer(QStringLiteral("NumAll")), 3);
    QCOMPARE(sale.money(QStringLiteral("PriceAll")), money("367.05"));
    // 89 earns 0 points; 189 earns 18.
    QCOMPARE(sale.money(QStringLiteral("JiFenAll")), money("18"));
    // Member 1, who holds card 8001, had 300 stored. Paying 300 from it leaves 0.
    QCOMPARE(
            till.number(QStringLiteral("select User_ChuZhi as n from User_Info where User_ID = 1")),
            0);
    QCOMPARE(till.storedLines(bill), 2);
}

void TestRetailUi::walkInBillPaidWithReceipt()
{
    Till till;
    // Automatic printing is turned on in the database and a wide receipt in settings, so this
    // payment prints once and the receipt's wide flag is set.
    till.t.exec(QStringLiteral("update TblPrintSet set FAutoPrint = 1"));
    till.settings.PrintBig = 2;
    QVERIFY(till.open());
    till.radio("RB_ClientRetail")->click();
    const QString retailNo = till.label("lbl_RetailNo")->text();
    till.add(QStringLiteral("69200412"), QString(), QStringLiteral("1"));
    const QString paidBill = till.billNo();
    // Behind the message: a new bill number and the product and totals cleared;
    // the bill is cleared for the next customer once the operator has read it.
    QString behindMessage;
    // The callback runs while the message is up, so it records the till's state at that moment,
    // not after it.
    till.messages.whenShown([&](const QString &) {
        behindMessage = QStringList { till.billNo() == paidBill ? QStringLiteral("old number")
                                                                : QStringLiteral("new number"),
                                      till.totals(), till.label("lbl_RetailNo")->text(),
                                      till.radio("RB_ClientRetail")->isChecked()
                                              ? QStringLiteral("walk-in")
                                              : QStringLiteral("member") }
                                .join(QLatin1Char('/'));
    });
    QVERIFY(till.payWith([&](QDialog &pay) {
        QVERIFY(!child<QLineEdit>(pay, "edt_Card")->isEnabled());
        typeInto(pay, "edt_Cash", QStringLiteral("500"));
        child<QPushButton>(pay, "BtnOk")->click();
    }));
    QCOMPARE(till.messages.shown(), QStringList { kPaid });
    // While the message is shown, the number is new and the totals read 0.00/0, but the walk-in
    // number and walk-in mode stay until the operator has read the message.
    QCOMPARE(behindMessage,
             QStringLiteral("new number/0.00/0/") + retailNo + QStringLiteral("/walk-in"));
    // The empty function stops the check running on the later messages.
    till.messages.whenShown({});
    QCOMPARE(till.totals(), QStringLiteral("0/0"));
    QCOMPARE(till.label("lbl_RetailNo")->text(), QString());
    QVERIFY(till.radio("RB_CardNo")->isChecked());
    QCOMPARE(till.printed.size(), 1);
    QCOMPARE(till.printed[0].memberCard, retailNo);
    QCOMPARE(till.printed[0].amountDueText, QStringLiteral("499.00"));
    QCOMPARE(till.printed[0].cash, money("500"));
    // The change is 500 − 499 = 1.
    QCOMPARE(till.printed[0].change, money("1"));
    QVERIFY(till.printed[0].wide);
    // The receipt names the sale's own SaleID, the only row in S_Sale at this point.
    QCOMPARE(till.printed[0].saleId, till.number(QStringLiteral("select SaleID as n from S_Sale")));
    QCOMPARE(till.number(QStringLiteral("select UserID as n from S_Sale")), 0);

    // A printer that fails: the sale stays posted and the operator is told.
    till.pay.setPrintHook([](const ReceiptRequest &) { throw std::runtime_error("offline"); });
    till.messages.clear();
    till.radio("RB_ClientRetail")->click();
    till.add(QStringLiteral("69200412"), QString(), QStringLiteral("1"));
    QVERIFY(till.payWith([&](QDialog &pay) {
        typeInto(pay, "edt_Cash", QStringLiteral("499"));
        child<QPushButton>(pay, "BtnOk")->click();
    }));
    QCOMPARE(till.messages.shown(),
             (QStringList { QStringLiteral("打印小票错误，请查看小票打印机设置！"), kPaid }));
    QCOMPARE(till.sales(), 2);
}

void TestRetailUi::cancelledPaymentKeepsTheBill()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8002"));
    till.add(QStringLiteral("69200112"), QString(), QStringLiteral("1"));
    const QString bill = till.billNo();
    QVERIFY(till.payWith([&](QDialog &pay) {
        typeInto(pay, "edt_Cash", QStringLiteral("100"));
        // Esc in the cash field cancels the payment: no sale is stored and the bill, its totals
        // and its member all stay.
        QTest::keyClick(child<QLineEdit>(pay, "edt_Cash"), Qt::Key_Escape);
    }));
    QCOMPARE(till.sales(), 0);
    QCOMPARE(till.billNo(), bill);
    QCOMPARE(till.totals(), QStringLiteral("89/1"));
    QCOMPARE(till.label("lbl_CardNo")->text(), QStringLiteral("8002"));

    // An empty bill goes to the payment with nothing due.
    till.button("btnDeletItem")->click();
    QString due;
    QVERIFY(till.payWith(
            [&](QDialog &pay) { due = child<QLineEdit>(pay, "edt_PayMoney")->text(); }));
    QCOMPARE(due, QStringLiteral("0"));
    // Without a member loaded "收款结账" does nothing.
    till.loadMember(QStringLiteral("9999"));
    // The unknown card leaves no member loaded, so no payment dialog opens and payWith returns
    // false.
    QVERIFY(!till.payWith([](QDialog &) {}));
}

// A barcode scanned while the focus rests on 收款结账 (after a cancelled payment,
// a click or Tab) is a new barcode looked up by its Enter, never the payment.
void TestRetailUi::scanAtThePayButtonIsANewBarcode()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8002"));
    till.add(QStringLiteral("69200112"), QString(), QStringLiteral("1"));
    // Part of a barcode is left in the field and the focus is put on the pay button, as after a
    // cancelled payment.
    till.edit("edt_ProdTiao")->setText(QStringLiteral("6920"));
    till.button("btnPayMoney")->setFocus();

    // withModal returns false, so no payment dialog opened. The field then holds exactly the new
    // code, so the old part of a barcode was replaced, not added to.
    const bool paying = withModal([&] { scanAtFocus(till.bill, QStringLiteral("69200212")); },
                                  [](QWidget &) {});
    QVERIFY(!paying);
    QCOMPARE(till.edit("edt_ProdTiao")->text(), QStringLiteral("69200212"));
    QCOMPARE(till.edit("edt_ProdName")->text(), QStringLiteral("直筒牛仔裤"));
    QCOMPARE(till.sales(), 0);
    QCOMPARE(till.totals(), QStringLiteral("89/1"));
}

void TestRetailUi::productSearchHandsCodeToTheBill()
{
    Till till;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    int listed = 0;
    int categories = 0;
    // Alt+H is the button's own shortcut.
    QCOMPARE(till.button("btnQuery")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_H));
    QVERIFY(withModal([&] { till.button("btnQuery")->click(); },
                      [&](QWidget &w) {
                          auto &goods = static_cast<QDialog &>(w);
                          QVERIFY(QTest::qWaitForWindowActive(&goods));
                          QCOMPARE(goods.objectName(), QStringLiteral("TFrmGoodsQuery"));
                          // The flag reads "1" while the search is open.
                          QCOMPARE(till.label("lbl_QueryFlag")->text(), QStringLiteral("1"));
                          auto *grid = child<QTableView>(goods, "DBGrid1");
                          listed = grid->model()->rowCount();
                          categories = child<QComboBox>(goods, "cb_ProSort")->count();
                          // Typed (a Chinese input method hands the edit whole characters).
                          child<QLineEdit>(goods, "edt_ProCard")->setText(QStringLiteral("牛仔"));
                          // Four rows match "牛仔". Row 1 of them is 69200213, which fills the bill
                          // with discount price 219.
                          QCOMPARE(grid->model()->rowCount(), 4);
                          doubleClickRow(grid, 1);
                      }));
    // The first showing lists 16 products in 5 categories.
    QCOMPARE(listed, 16);
    QCOMPARE(categories, 5);
    QVERIFY(!till.goods.isVisible());
    QCOMPARE(till.edit("edt_ProdTiao")->text(), QStringLiteral("69200213"));
    QCOMPARE(till.edit("edt_ProdName")->text(), QStringLiteral("直筒牛仔裤"));
    QCOMPARE(till.edit("edt_DisCountPrice")->text(), QStringLiteral("219"));
    till.button("btnJoinIn")->click();
    QCOMPARE(till.totals(), QStringLiteral("219/1"));

    // A second showing lists each name once and no filter is left; a result
    // without rows hands nothing back and Enter on a row picks it.
    QVERIFY(withModal([&] { till.button("btnQuery")->click(); },
                      [&](QWidget &w) {
                          auto &goods = static_cast<QDialog &>(w);
                          QVERIFY(QTest::qWaitForWindowActive(&goods));
                          auto *grid = child<QTableView>(goods, "DBGrid1");
                          categories = child<QComboBox>(goods, "cb_ProSort")->count();
                          listed = grid->model()->rowCount();
                          // A filter with no rows: Enter on the grid hands nothing back and the
                          // dialog stays open.
                          child<QLineEdit>(goods, "edt_ProCard")->setText(QStringLiteral("没有"));
                          grid->setFocus();
                          QTest::keyClick(grid, Qt::Key_Return);
                          QVERIFY(goods.isVisible());
                          child<QLineEdit>(goods, "edt_ProCard")->clear();
                          // With the text filter cleared, brand index 3 gives four rows, and Enter
                          // on the focused grid picks the current one.
                          child<QComboBox>(goods, "cb_ProBrand")->setCurrentIndex(3);
                          QCOMPARE(grid->model()->rowCount(), 4);
                          grid->setFocus();
                          QTest::keyClick(grid, Qt::Key_Return);
                      }));
    // The same counts as the first showing show that the categories are not listed again and the
    // earlier "牛仔" filter is gone.
    QCOMPARE(categories, 5);
    QCOMPARE(listed, 16);
    QCOMPARE(till.edit("edt_ProdName")->text(), QStringLiteral("雪纺长裙"));
    QVERIFY(till.messages.shown().isEmpty());
}

void TestRetailUi::productSearchPrintsTagsOfTheListedBarcodes()
{
    Till till;
    QList<TagProduct> handed;
    int current = -1;
    // The search is opened directly, with a handBack function that ignores the code.
    QVERIFY(withModal([&] { till.goods.search([](const QString &) {}); },
                      [&](QWidget &w) {
                          auto &goods = static_cast<QDialog &>(w);
                          QVERIFY(QTest::qWaitForWindowActive(&goods));
                          auto *print = goods.findChild<QAction *>(QStringLiteral("ActPrintTags"));
                          QVERIFY(print);
                          // Nobody to print them yet: the menu item is off.
                          QVERIFY(!print->isEnabled());
                          // Setting the tag printing callback turns the menu item on. The callback
                          // records the products and the current row it is given.
                          till.goods.setTagPrinting(
                                  [&](QWidget *, const QList<TagProduct> &products, int chosen) {
                                      handed = products;
                                      current = chosen;
                                  });
                          QVERIFY(print->isEnabled());
                          auto *grid = child<QTableView>(goods, "DBGrid1");
                          child<QLineEdit>(goods, "edt_ProCard")->setText(QStringLiteral("牛仔"));
                          grid->setFocus();
                          grid->setCurrentIndex(grid->model()->index(1, 0));
                          // Ctrl+P prints tags for every row still listed under "牛仔", with the
                          // current row 1 passed as chosen.
                          QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
                          // Rejecting the dialog closes it, so withModal can return.
                          goods.reject();
                      }));
    QStringList tags;
    for (const TagProduct &p : handed)
        tags << QStringList { p.code, p.name, p.price.toFixed2(), p.brand, p.size, p.colour }.join(
                QLatin1Char(' '));
    // The four rows follow the grid's order, and each tag carries code, name, price to two
    // decimals, brand, size and colour.
    QCOMPARE(tags,
             (QStringList { QStringLiteral("69200212 直筒牛仔裤 219.00 森林人 M 黑色"),
                            QStringLiteral("69200213 直筒牛仔裤 219.00 森林人 L 黑色"),
                            QStringLiteral("69200222 直筒牛仔裤 219.00 森林人 M 白色"),
                            QStringLiteral("69200223 直筒牛仔裤 219.00 森林人 L 白色") }));
    QCOMPARE(current, 1);
    QVERIFY(till.messages.shown().isEmpty());
}

void TestRetailUi::productSearchHandsCodeToTheScanningSale()
{
    Till till;
    // Mode '1' is written before the sale window is built. The window here gets the same search
    // function as the bill.
    till.t.exec(QStringLiteral("update DataSeting set SaoMaYes = '1'"));
    TSale3Form sale(till.ctx);
    sale.setProductSearch([&till](std::function<void(const QString &)> handBack) {
        till.goods.search(std::move(handBack));
    });
    QVERIFY(till.open(sale));
    type(child<QLineEdit>(sale, "UserCard"), QStringLiteral("8001"));
    QTest::keyClick(child<QLineEdit>(sale, "UserCard"), Qt::Key_Return);
    // Loading card 8001 with Enter leaves "btnQueryHand" enabled.
    QVERIFY(child<QPushButton>(sale, "btnQueryHand")->isEnabled());
    QString firstTitle;
    QVERIFY(withModal([&] { child<QPushButton>(sale, "btnQueryHand")->click(); },
                      [&](QWidget &w) {
                          auto &goods = static_cast<QDialog &>(w);
                          QVERIFY(QTest::qWaitForWindowActive(&goods));
                          auto *grid = child<QTableView>(goods, "DBGrid1");
                          firstTitle = grid->model()->headerData(1, Qt::Horizontal).toString();
                          // Category index 3 leaves two rows. A double click on row 0 hands its
                          // code to the sale window, which fills the product name and price.
                          child<QComboBox>(goods, "cb_ProSort")->setCurrentIndex(3);
                          QCOMPARE(grid->model()->rowCount(), 2);
                          doubleClickRow(grid, 0);
                      }));
    QCOMPARE(firstTitle, QStringLiteral("编码"));
    QCOMPARE(child<QLineEdit>(sale, "EditProName")->text(), QStringLiteral("碎花连衣裙"));
    QCOMPARE(child<QLineEdit>(sale, "EditProPrice")->text(), QStringLiteral("239"));
    QVERIFY(till.messages.shown().isEmpty());
    sale.close();
}

QTEST_MAIN(TestRetailUi)
#include "tst_retail_ui.moc"
