// The stock windows as an administrator uses them: colours and sizes kept in
// their window, an article, a style and its barcodes made from the grid.

#include "ShopFixture.h"
#include "WidgetDriver.h"
#include "data/Query.h"
#include "stock/Articles.h"
#include "stock/ColourSizeLists.h"
#include "stock/ui/TArticleForm.h"
#include "stock/ui/TColourSizeForm.h"
#include "stock/ui/TGoodsInForm.h"
#include "till/BarcodeStock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace vxr;
using namespace vxr::test;

// Tests of the stock windows driven the way an administrator would: keeping colours, making an
// article with its style and barcodes from a colour-by-size grid, and taking goods in by scanning
// and by grid, then saving and reversing the receipt. Widgets are found by their object names and
// fed through the WidgetDriver helpers. The fixture records every message shown, and a yes answer
// is queued before any click that asks for confirmation. After the clicks, each test checks the
// database rows as well as what the window shows.
class TestStockUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void coloursAreKeptInTheirWindow();
    void anArticleGetsItsBarcodesFromTheGrid();
    void goodsComeInByScanAndByGrid();
};

void TestStockUi::coloursAreKeptInTheirWindow()
{
    ShopFixture s(ShopFixture::Shop::Empty);
    TColourSizeForm form(s.ctx, ColourSizeList::Kind::Colour);
    QVERIFY(showActive(form));
    QCOMPARE(form.windowTitle(), QStringLiteral("颜色资料"));
    // Lookups are by object name, so renaming a widget in a form breaks these tests.
    auto *name = child<QLineEdit>(form, "edt_Name");
    auto *order = child<QSpinBox>(form, "spn_Order");
    auto *grid = child<QTableWidget>(form, "grd_List");
    type(name, QStringLiteral("黑"));
    order->setValue(2);
    QTest::mouseClick(child<QPushButton>(form, "BtnAdd"), Qt::LeftButton);
    type(name, QStringLiteral("红"));
    order->setValue(1);
    QTest::mouseClick(child<QPushButton>(form, "BtnAdd"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 2);
    // 红 is listed first although it was added second, because its order of 1 puts it before 黑's 2.
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("红"));
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("黑"));

    // The same name again: told in words, nothing added, what was typed stays.
    type(name, QStringLiteral("红"));
    QTest::mouseClick(child<QPushButton>(form, "BtnAdd"), Qt::LeftButton);
    QCOMPARE(s.messages.shown().last(), QStringLiteral("颜色“红”已经有了，不能重复。"));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(name->text(), QStringLiteral("红"));

    // Hidden through 修改; 删除 of an unused one deletes it after asking.
    grid->selectRow(1);
    // Selecting a row loads it into the edit fields that 修改 then saves.
    QCOMPARE(name->text(), QStringLiteral("黑"));
    child<QCheckBox>(form, "chk_Show")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(form, "BtnModify"), Qt::LeftButton);
    // Column 2 shows 否 for a colour that is no longer shown.
    QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("否"));
    grid->selectRow(0);
    // The yes is queued before the click, so the confirmation is answered yes and the delete goes
    // ahead.
    s.messages.queueAnswer(true);
    QTest::mouseClick(child<QPushButton>(form, "BtnDelete"), Qt::LeftButton);
    QCOMPARE(s.messages.shown().last(), QStringLiteral("确定删除颜色“红”吗？"));
    QCOMPARE(grid->rowCount(), 1);
    // Only 黑 is left in the table, so 红 was deleted, not hidden.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from SL_Color")), 1);
}

void TestStockUi::anArticleGetsItsBarcodesFromTheGrid()
{
    ShopFixture s(ShopFixture::Shop::Empty);
    const ColourSizeList colours(s.db(), ColourSizeList::Kind::Colour);
    const ColourSizeList sizes(s.db(), ColourSizeList::Kind::Size);
    colours.add(QStringLiteral("红"), 1);
    colours.add(QStringLiteral("白"), 2);
    sizes.add(QStringLiteral("M"), 1);
    sizes.add(QStringLiteral("L"), 2);
    TArticleForm form(s.ctx);
    QVERIFY(showActive(form));

    type(child<QLineEdit>(form, "edt_HuoCard"), QStringLiteral("G1"));
    type(child<QLineEdit>(form, "edt_HuoName"), QStringLiteral("polo衫"));
    type(child<QLineEdit>(form, "edt_ShouJia"), QStringLiteral("-1"));
    QTest::mouseClick(child<QPushButton>(form, "BtnNewArticle"), Qt::LeftButton);
    // The negative price is refused before any article row is written.
    QCOMPARE(s.messages.shown().last(), QStringLiteral("零售价必须是0到999999.99之间的金额。"));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from Pro_Huo")), 0);
    type(child<QLineEdit>(form, "edt_ShouJia"), QStringLiteral("88"));
    QTest::mouseClick(child<QPushButton>(form, "BtnNewArticle"), Qt::LeftButton);
    auto *articles = child<QTableWidget>(form, "grd_Articles");
    QCOMPARE(articles->rowCount(), 1);
    QCOMPARE(articles->item(0, 0)->text(), QStringLiteral("G1"));
    QCOMPARE(articles->item(0, 3)->text(), QStringLiteral("0"));

    type(child<QLineEdit>(form, "edt_KuanCard"), QStringLiteral("G1-01"));
    QTest::mouseClick(child<QPushButton>(form, "BtnAddStyle"), Qt::LeftButton);
    auto *grid = child<QTableWidget>(form, "grd_Barcodes");
    // One row per colour (红, 白) and one column per size (M, L); a cell is a barcode for that pair.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 2);
    // 红 M scanned with the maker's label, 白 L made by the program.
    grid->item(0, 0)->setCheckState(Qt::Checked);
    grid->item(0, 0)->setText(QStringLiteral("6901234567892"));
    grid->item(1, 1)->setCheckState(Qt::Checked);
    QTest::mouseClick(child<QPushButton>(form, "BtnMakeBarcodes"), Qt::LeftButton);
    QCOMPARE(s.messages.shown().last(), QStringLiteral("已建立2个条码。"));
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("6901234567892"));
    // With no earlier code under the shop's prefix, the generated serial starts at 1.
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("2900000000001"));
    // Cells that now have a barcode can no longer be checked to make another one.
    QVERIFY(!grid->item(0, 0)->flags().testFlag(Qt::ItemIsUserCheckable));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from Pro_Tiao")), 2);
}

void TestStockUi::goodsComeInByScanAndByGrid()
{
    ShopFixture s(ShopFixture::Shop::Empty);
    const ColourSizeList colours(s.db(), ColourSizeList::Kind::Colour);
    const ColourSizeList sizes(s.db(), ColourSizeList::Kind::Size);
    const qint64 red = colours.add(QStringLiteral("红"), 1);
    const qint64 m = sizes.add(QStringLiteral("M"), 1);
    const qint64 l = sizes.add(QStringLiteral("L"), 2);
    const Articles articles(s.db());
    const qint64 article = articles.add(
            { QStringLiteral("H1"), QStringLiteral("风衣"), QStringLiteral("300"), 0, 0, {} });
    const qint64 style = articles.addStyle(article, QStringLiteral("H1-01"), {});
    const QList<qint64> ids = articles.createBarcodes(
            style, { { red, m, QStringLiteral("1001") }, { red, l, QStringLiteral("1002") } });

    TGoodsInForm form(s.ctx);
    QVERIFY(showActive(form));
    auto *scan = child<QLineEdit>(form, "edt_Barcode");
    // The window opens with focus in the scan field.
    QCOMPARE(focusName(form), QStringLiteral("edt_Barcode"));
    for (int i = 0; i < 2; ++i) {
        type(scan, QStringLiteral("1001"));
        // Scanning the same code twice adds to one line's quantity in column 5 rather than adding
        // a second line.
        pressEnter(scan);
    }
    auto *lines = child<QTableWidget>(form, "grd_Lines");
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(lines->item(0, 5)->text(), QStringLiteral("2"));

    // The style's grid: 3 of (红, L).
    auto *style_ = child<QLineEdit>(form, "edt_KuanCard");
    type(style_, QStringLiteral("H1-01"));
    pressEnter(style_);
    auto *grid = child<QTableWidget>(form, "grd_Grid");
    // One row for 红 and columns M and L, so cell (0, 1) is 红 L.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->columnCount(), 2);
    grid->item(0, 1)->setText(QStringLiteral("3"));
    QTest::mouseClick(child<QPushButton>(form, "BtnGridAdd"), Qt::LeftButton);
    QCOMPARE(lines->rowCount(), 2);
    // 2 scanned plus 3 from the grid.
    QCOMPARE(child<QLabel>(form, "lbl_TotalNum")->text(), QStringLiteral("5"));

    // A quantity of 100,000 typed over a line: refused, nothing written, the bill kept.
    lines->item(1, 5)->setText(QStringLiteral("100000"));
    QTest::mouseClick(child<QPushButton>(form, "BtnSave"), Qt::LeftButton);
    QCOMPARE(s.messages.shown().last(),
             QStringLiteral("条码 1002 的数量必须是1到99999之间的整数。"));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from VxrReceipt")), 0);
    QCOMPARE(lines->rowCount(), 2);
    // Zero is below the range of 1 to 99999 as well.
    lines->item(1, 5)->setText(QStringLiteral("0"));
    QTest::mouseClick(child<QPushButton>(form, "BtnSave"), Qt::LeftButton);
    QCOMPARE(s.messages.shown().last(),
             QStringLiteral("条码 1002 的数量必须是1到99999之间的整数。"));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from VxrStockMove")), 0);

    lines->item(1, 5)->setText(QStringLiteral("3"));
    QTest::mouseClick(child<QPushButton>(form, "BtnSave"), Qt::LeftButton);
    QCOMPARE(s.messages.shown().last(), QStringLiteral("进货单 1 已保存，共 5 件。"));
    // A saved receipt clears the lines for the next one.
    QCOMPARE(lines->rowCount(), 0);
    QCOMPARE(barcodeOnHand(s.db(), ids[0]), 2);
    QCOMPARE(barcodeOnHand(s.db(), ids[1]), 3);
    // 5 pieces at 300.
    QCOMPARE(articles.article(article)->stockValue, Money::fromWhole(1500));

    type(child<QLineEdit>(form, "edt_ReceiptNo"), QStringLiteral("1"));
    // Answers the confirmation before the reversal, which takes receipt number 1 from the field.
    s.messages.queueAnswer(true);
    QTest::mouseClick(child<QPushButton>(form, "BtnReverse"), Qt::LeftButton);
    QCOMPARE(s.messages.shown().last(), QStringLiteral("进货单 1 已冲销，冲销单号 2。"));
    QCOMPARE(barcodeOnHand(s.db(), ids[0]), 0);
    QCOMPARE(barcodeOnHand(s.db(), ids[1]), 0);
    // An empty Money: the reversal takes the value back to nothing.
    QCOMPARE(articles.article(article)->stockValue, Money());
}

// The forms are widgets, so this needs the full application rather than the GUI-less one.
QTEST_MAIN(TestStockUi)
#include "tst_stock_ui.moc"
