// The consumption window of shops without a catalogue: what differs from the
// code-scanning window, and one sale through the shared payment dialog.

#include "ConsumptionTill.h"
#include "app/WindowRegistry.h"
#include "app/ui/TMain.h"
#include "data/Query.h"
#include "data/Texts.h"
#include "sales/ui/TSaleForm.h"
#include "till/ReceiptLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace vxr;
using namespace vxr::test;

namespace {

// Drives the manual-entry consumption window offscreen through ConsumptionTill with brand and
// category chosen from lists. It checks which list entries are offered, each refusal when adding
// an item with its message and focus, and how sale price and points follow the price and discount.
// It also checks that typing at the pay button starts a new item instead of paying, that closing
// the work windows drops only the hidden window's open order, and one full sale through the
// payment dialog, read back from the sale tables, member balances and receipt request. Each test
// builds its own fixture, so no data carries over between them.
const QString kPaid = QStringLiteral("收款结帐成功，请刷卡，操作下一位客户！");

} // namespace

class TestManualSale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsOfferWhatIsOnShow();
    void addItemChecks_data();
    void addItemChecks();
    void typedPointsGiveWayToANewSalePrice();
    void typingAtThePayButtonStartsTheNextItem();
    void closingTheWorkWindowsWhileHiddenGivesUpTheOrder();
    void saleThroughThePaymentDialog_data();
    void saleThroughThePaymentDialog();
};

void TestManualSale::listsOfferWhatIsOnShow()
{
    ConsumptionTill till(BrandSource::Chosen);
    // The window already exists when these rows are hidden, so the lists that leave them out must
    // be read when the window is shown, not when it is built.
    till.t.exec(QStringLiteral("UPDATE SL_Brand SET BrandShow = 0 WHERE BrandName = '雅衣'"));
    till.t.exec(QStringLiteral("UPDATE SL_ProSort SET ProSortShow = 0 WHERE ProSortName = '裙装'"));
    till.t.exec(QStringLiteral("UPDATE SL_Daogou SET DaogouShow = 0 WHERE DaogouName = '小李'"));
    till.t.exec(QStringLiteral("UPDATE SL_Store SET StoreShow = 0 WHERE StoreName = '总店'"));
    // A brand added without a flag is on show: the flag defaults to 1.
    till.t.exec(QStringLiteral("INSERT INTO SL_Brand (BrandName) VALUES ('新品牌')"));
    QVERIFY(till.open());
    QCOMPARE(till.items("ComboBox1"),
             (QStringList { QStringLiteral("森林人"), QStringLiteral("简约风"),
                            QStringLiteral("新品牌") }));
    QCOMPARE(till.items("ComboBox2"),
             (QStringList { QStringLiteral("上衣"), QStringLiteral("裤子"),
                            QStringLiteral("外套") }));
    QCOMPARE(till.items("ComboBox3"),
             (QStringList { QStringLiteral("小王"), QStringLiteral("小张") }));
    QCOMPARE(till.items("ComboBox4"), QStringList { QStringLiteral("东门分店") });
    QCOMPARE(till.combo("ComboBox1")->currentIndex(), 0);
    // The discount list starts at 1, meaning no discount; later tests set 0.9 and multiply the
    // price by it.
    QCOMPARE(till.combo("ComboBox5")->currentText(), QStringLiteral("1"));
    // A second showing lists everything once.
    till.form.close();
    QVERIFY(till.open());
    QCOMPARE(till.combo("ComboBox3")->count(), 2);
    QCOMPARE(till.combo("ComboBox5")->count(), 20);
}

void TestManualSale::addItemChecks_data()
{
    // Each row blanks or sets one field after a valid item has been typed, so only that field's
    // check can fail.
    QTest::addColumn<QString>("field"); // cleared or set before the item is added
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("1 no member") << "Label16"
                                 << ""
                                 << "请先刷卡！"
                                 << "UserCard";
    QTest::newRow("2 no brand") << "ComboBox1"
                                << ""
                                << "请选择品牌！"
                                << "ComboBox1";
    QTest::newRow("3 no category") << "ComboBox2"
                                   << ""
                                   << "请选择分类！"
                                   << "ComboBox2";
    QTest::newRow("4 no assistant") << "ComboBox3"
                                    << ""
                                    << "请选择导购！"
                                    << "ComboBox3";
    QTest::newRow("5 no store") << "ComboBox4"
                                << ""
                                << "请选择店名！"
                                << "ComboBox4";
    QTest::newRow("6 no name") << "EditProName"
                               << ""
                               << "产品不能为空！"
                               << "EditProName";
    QTest::newRow("7 no price") << "EditProPrice"
                                << ""
                                << "价格不能为空！"
                                << "EditProPrice";
    QTest::newRow("9 no sale price") << "EditProSalePrice"
                                     << ""
                                     << "打折价不能为空！"
                                     << "EditProSalePrice";
    // Above the price of 100 typed before the field is set.
    QTest::newRow("11 sale price above the price") << "EditProSalePrice"
                                                   << "100.5"
                                                   << "打折价不能大于价格!"
                                                   << "EditProSalePrice";
    QTest::newRow("12 no points") << "EditProJIfen"
                                  << ""
                                  << "积分不能为空！"
                                  << "EditProJIfen";
    QTest::newRow("13 points not a number") << "EditProJIfen"
                                            << "1a"
                                            << "积分只能为数字!"
                                            << "EditProJIfen";
    QTest::newRow("14 no quantity") << "EditProShuliang"
                                    << ""
                                    << "数量不能为空！"
                                    << "EditProShuliang";
    QTest::newRow("15 quantity 2.5") << "EditProShuliang"
                                     << "2.5"
                                     << "数量只能为正整数!"
                                     << "EditProShuliang";
    // The only accepted row: no message, one open line, and focus on the pay button BitBtn5.
    QTest::newRow("sale price equal to the price") << "EditProSalePrice"
                                                   << "100"
                                                   << ""
                                                   << "BitBtn5";
}

void TestManualSale::addItemChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    ConsumptionTill till(BrandSource::Chosen);
    // Both flags make the sale price and points editable; at 0 they become read-only.
    till.settings.JinEModiYesOrNo = 1;
    till.settings.JifenModiYesOrNo = 1;
    QVERIFY(till.open());
    // Only the no-member row skips loading card 8001, so Label16 stays empty.
    if (field != QLatin1String("Label16"))
        till.loadMember(QStringLiteral("8001"));
    till.edit("EditProName")->setText(QStringLiteral("手织毛衣"));
    type(till.edit("EditProPrice"), QStringLiteral("100"));
    // findChild decides whether the field is a list, blanked by index −1, or an edit set to the
    // row's value; Label16 is neither.
    if (auto *combo = till.form.findChild<QComboBox *>(field))
        combo->setCurrentIndex(-1);
    else if (field != QLatin1String("Label16"))
        till.edit(field.toLatin1().constData())->setText(value);
    // When the sale price is blanked, points are given a value so the row reaches the sale-price
    // check with a non-empty points field.
    if (field == QLatin1String("EditProSalePrice") && value.isEmpty())
        till.edit("EditProJIfen")->setText(QStringLiteral("1"));
    till.messages.clear();

    till.button("BitBtn2")->click();
    QCOMPARE(till.messages.last(), message);
    QCOMPARE(focusName(till.form), focus);
    // A refused item writes no line to S_Order; the accepted one writes exactly one.
    QCOMPARE(till.openLines(), message.isEmpty() ? 1 : 0);
}

void TestManualSale::typedPointsGiveWayToANewSalePrice()
{
    ConsumptionTill till(BrandSource::Chosen);
    till.settings.JifenModiYesOrNo = 1;
    till.settings.JinEModiYesOrNo = 1;
    // Points rate 5, so points are the sale price ÷ 100 × 5.
    till.settings.JifenSeting = 5;
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.combo("ComboBox5")->setCurrentText(QStringLiteral("0.9"));
    type(till.edit("EditProPrice"), QStringLiteral("100"));
    // 100 × 0.9 = 90; 90 ÷ 100 × 5 = 4.5, truncated.
    QCOMPARE(till.edit("EditProSalePrice")->text(), QStringLiteral("90"));
    QCOMPARE(till.edit("EditProJIfen")->text(), QStringLiteral("4"));
    // Typed points last only until the sale price changes: 80 ÷ 100 × 5 = 4 replaces the 30.
    type(till.edit("EditProJIfen"), QStringLiteral("30"));
    type(till.edit("EditProSalePrice"), QStringLiteral("80"));
    QCOMPARE(till.edit("EditProJIfen")->text(), QStringLiteral("4"));
    // Read-only fields still follow the prices.
    till.settings.JifenModiYesOrNo = 0;
    till.settings.JinEModiYesOrNo = 0;
    till.form.close();
    QVERIFY(till.open());
    QVERIFY(till.edit("EditProSalePrice")->isReadOnly());
    QVERIFY(till.edit("EditProJIfen")->isReadOnly());
    type(till.edit("EditProPrice"), QStringLiteral("199"));
    QCOMPARE(till.edit("EditProSalePrice")->text(), QStringLiteral("199"));
    // 199 ÷ 100 × 5 = 9.95, truncated to 9.
    QCOMPARE(till.edit("EditProJIfen")->text(), QStringLiteral("9"));
}

// After an item the focus rests on 收款结帐; what is typed there starts the next
// item's name and its Enter adds (here refused for the missing price), never pays.
void TestManualSale::typingAtThePayButtonStartsTheNextItem()
{
    ConsumptionTill till(BrandSource::Chosen);
    QVERIFY(till.open());
    till.loadMember(QStringLiteral("8001"));
    till.addItem(QStringLiteral("手织毛衣"), QStringLiteral("199"), QStringLiteral("1"));
    QCOMPARE(focusName(till.form), QStringLiteral("BitBtn5"));
    // Leftover text in the name field must be replaced, not appended to, by what is typed at the
    // pay button.
    till.edit("EditProName")->setText(QStringLiteral("left over"));

    // withModal reports whether a modal dialog opened; false means the payment dialog never came
    // up.
    const bool paying =
            withModal([&] { scanAtFocus(till.form, QStringLiteral("scarf")); }, [](QWidget &) {});
    QVERIFY(!paying);
    QCOMPARE(till.edit("EditProName")->text(), QStringLiteral("scarf"));
    // The new item has no price, so it is refused and focus goes to the price field.
    QCOMPARE(till.messages.last(), QStringLiteral("价格不能为空！"));
    QCOMPARE(focusName(till.form), QStringLiteral("EditProPrice"));
    // The first item is still the only open line, and no sale row is written.
    QCOMPARE(till.openLines(), 1);
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_Sale")), 0);
}

void TestManualSale::closingTheWorkWindowsWhileHiddenGivesUpTheOrder()
{
    ShopFixture shop;
    // SaoMaYes "0" selects the manual-entry window, so the registry holds a TSaleForm.
    shop.settings.SaoMaYes = QStringLiteral("0");
    WindowRegistry registry(
            shop.ctx, [](int) {}, [](const QUrl &) { return true; });
    auto *form = registry.find<TSaleForm>();
    QVERIFY(form);
    // A member loaded, an item added, then the window hidden without closing.
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    type(child<QLineEdit>(*form, "UserCard"), QStringLiteral("8002"));
    pressEnter(child<QLineEdit>(*form, "UserCard"));
    child<QLineEdit>(*form, "EditProName")->setText(QStringLiteral("手织毛衣"));
    type(child<QLineEdit>(*form, "EditProPrice"), QStringLiteral("50"));
    child<QPushButton>(*form, "BitBtn2")->click();
    form->hide();
    // A line for member 1 inserted directly; member 8002 is UserID 2, as the counts below filter
    // on it.
    shop.t.exec(QStringLiteral(
            "INSERT INTO S_Order (UserID, ProName) VALUES (1, 'another member''s line')"));
    QCOMPARE(shop.number(QStringLiteral("select count(*) as n from S_Order")), 2);

    // Commands that do not close the work windows keep the open order.
    QVERIFY(!TMain::closesWorkWindows(MainCommand::Statistics));
    QVERIFY(!TMain::closesWorkWindows(MainCommand::About));
    QCOMPARE(shop.number(QStringLiteral("select count(*) as n from S_Order where UserID = 2")), 1);

    // Only the hidden window's member's line goes, the other member's stays, and no message is
    // shown.
    registry.CloseWorkWindows();
    QCOMPARE(shop.number(QStringLiteral("select count(*) as n from S_Order where UserID = 2")), 0);
    QCOMPARE(shop.number(QStringLiteral("select count(*) as n from S_Order")), 1);
    QVERIFY(!form->isVisible());
    QVERIFY(shop.messages.shown().isEmpty());
}

void TestManualSale::saleThroughThePaymentDialog_data()
{
    QTest::addColumn<QString>("typed");
    // A mobile number must load the member's card, so Label16 and the receipt show 8001, not what
    // was typed.
    QTest::newRow("by card") << "8001";
    // The sale and its receipt are the card's, not the number's.
    QTest::newRow("by the member's mobile") << "13800000001";
}

void TestManualSale::saleThroughThePaymentDialog()
{
    QFETCH(QString, typed);
    ConsumptionTill till(BrandSource::Chosen);
    QVERIFY(till.open());
    till.loadMember(typed);
    QCOMPARE(till.label("Label16")->text(), QStringLiteral("8001"));
    // Loading a member moves focus to the brand list.
    QCOMPARE(focusName(till.form), QStringLiteral("ComboBox1"));
    till.addItem(QStringLiteral("手织毛衣"), QStringLiteral("199"), QStringLiteral("1"));
    QCOMPARE(focusName(till.form), QStringLiteral("BitBtn5"));
    // Applies to the next item only: 39.9 × 0.9 = 35.91 each. Points per piece: 35.91 ÷ 100 × 10 =
    // 3.591, truncated to 3; the first item gives 19.9, truncated to 19.
    till.combo("ComboBox5")->setCurrentText(QStringLiteral("0.9"));
    till.addItem(QStringLiteral("围巾"), QStringLiteral("39.9"), QStringLiteral("2"));
    // 199 + 2 × 35.91 = 270.82; points 19 + 2 × 3 = 25.
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("270.82"));
    QCOMPARE(till.openLines(), 2);

    std::optional<ReceiptRequest> printed;
    till.settings.PrintYesOrNo = 1;
    till.pay.setPrintHook([&](const ReceiptRequest &r) { printed = r; });
    // Queued with zero delay so it runs inside the payment dialog's modal loop, which the Enter on
    // BitBtn5 opens; 100 cash + 170.82 from the card = 270.82.
    QTimer::singleShot(0, &till.pay, [&] {
        type(child<QLineEdit>(till.pay, "edt_Cash"), QStringLiteral("100"));
        type(child<QLineEdit>(till.pay, "edt_Card"), QStringLiteral("170.82"));
        child<QPushButton>(till.pay, "BtnOk")->click();
    });
    pressEnter(till.button("BitBtn5"));
    QCOMPARE(till.messages.last(), kPaid);
    QVERIFY(!till.pay.isVisible());

    QCOMPARE(till.openLines(), 0);
    QCOMPARE(till.number(QStringLiteral("select count(*) as n from S_SaleDetail")), 2);
    Query sale(till.db(), QStringLiteral("select PriceAll, JiFenAll, UserID from S_Sale"));
    sale.exec();
    QVERIFY(sale.next());
    // Sale total 270.82 and 25 points, matching the window's label and the per-item truncation.
    QCOMPARE(sale.money(QStringLiteral("PriceAll")), *Money::parse(u"270.82"));
    QCOMPARE(sale.money(QStringLiteral("JiFenAll")), Money::fromWhole(25));
    Query member(till.db(),
                 QStringLiteral("select User_ChuZhi, User_Num, User_MoneyAll from "
                                "User_Info where User_Card = '8001'"));
    member.exec();
    QVERIFY(member.next());
    // The sample member 8001: 300 on the card, 120 points, 1580 spent.
    QCOMPARE(member.money(QStringLiteral("User_ChuZhi")), *Money::parse(u"129.18"));
    QCOMPARE(member.money(QStringLiteral("User_Num")), Money::fromWhole(145));
    QCOMPARE(member.money(QStringLiteral("User_MoneyAll")), *Money::parse(u"1850.82"));

    // The receipt carries this window's card.
    QVERIFY(printed);
    QCOMPARE(printed->memberCard, QStringLiteral("8001"));
    // The window is ready for the next member; the lists keep their choices.
    QCOMPARE(till.label("Label16")->text(), QString());
    QCOMPARE(till.label("LabelMoneyAll")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QTableView>(till.form, "DBGrid2")->model()->rowCount(), 0);
    QCOMPARE(focusName(till.form), QStringLiteral("UserCard"));
    QCOMPARE(till.combo("ComboBox5")->currentText(), QStringLiteral("0.9"));
}

QTEST_MAIN(TestManualSale)
#include "tst_manual_sale.moc"
