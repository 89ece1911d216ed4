// Colours, sizes, articles, styles and their barcodes as administrators keep
// them, and a new shop's first goods from the article to the till and back.

#include "PostedSales.h"
#include "ShopFixture.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "retail/RetailBills.h"
#include "retail/RetailPosting.h"
#include "returns/SaleReturns.h"
#include "stock/Articles.h"
#include "stock/ColourSizeLists.h"
#include "stock/GoodsReceipts.h"
#include "stock/StockQuery.h"
#include "till/BarcodeStock.h"
#include "till/LinePricing.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

namespace {

// Tests of the colour and size lists, articles, styles and their barcodes, and one full walk on an
// empty shop from a new article through goods in, a till sale and a return. Each test slot builds
// its own ShopFixture, so slots share no rows. Setup must follow the order the calls depend on:
// colours and sizes first, then the article, then its style, then barcodes that name colour and
// size ids. refusalOf turns a Refusal into its message, and an empty text means nothing was
// refused. everything() reduces the stock tables to one text, so a test can compare it before and
// after a refused call.
QString refusalOf(const std::function<void()> &work)
{
    // Only Refusal is caught; any other exception leaves this function unhandled.
    try {
        work();
    } catch (const Refusal &r) {
        return r.message();
    }
    // Empty text when the work finished, so comparing it with an expected message fails whenever
    // the refusal did not happen.
    return {};
}

// Every row of the stock system's tables and the lists, as one text: for
// proving that a refusal wrote nothing.
QString everything(ShopFixture &s)
{
    QString all;
    // Seven figures joined by spaces. The last is the highest retail price in Pro_Huo, so a
    // refused price change on an existing article would show here even though no row count moves.
    for (const char *sql :
         { "select count(*) as n from Pro_Huo", "select count(*) as n from Pro_Kuan",
           "select count(*) as n from Pro_Tiao", "select count(*) as n from SL_Color",
           "select count(*) as n from SL_Size", "select count(*) as n from VxrColor",
           "select max(Pro_ShouJia) as n from Pro_Huo" })
        all += QString::number(s.number(QString::fromLatin1(sql))) + QLatin1Char(' ');
    return all;
}

// Splits on single spaces only, so an expected list is written as one literal. An empty text gives
// one empty entry, not an empty list.
QStringList words(const QString &text)
{
    return text.split(QLatin1Char(' '));
}

} // namespace

// Each slot makes its own fixture, so the slots can run in any order.
class TestStockCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void coloursAndSizesKeepOrderAndHideUsedRows();
    void generatedBarcodesAreShopEan13();
    void badInputIsRefusedWithNothingWritten_data();
    void badInputIsRefusedWithNothingWritten();
    void aDuplicateBarcodeNamesItsHolder();
    void aNewShopFromArticleToTillAndBack();
};

void TestStockCore::coloursAndSizesKeepOrderAndHideUsedRows()
{
    ShopFixture s(ShopFixture::Shop::Empty);
    const ColourSizeList sizes(s.db(), ColourSizeList::Kind::Size);
    // The orders are given as 3, 2, 4, 1, out of step with the order of adding. The list comes
    // back sorted by order as S M L XL, with the blanks around " M " trimmed.
    const qint64 l = sizes.add(QStringLiteral("L"), 3);
    const qint64 m = sizes.add(QStringLiteral(" M "), 2);
    const qint64 xl = sizes.add(QStringLiteral("XL"), 4);
    const qint64 small = sizes.add(QStringLiteral("S"), 1);
    // Hidden entries get the (隐) suffix. withHidden decides whether they are listed at all.
    const auto names = [&](bool withHidden) {
        QStringList list;
        for (const ListEntry &e : sizes.entries(withHidden))
            list << e.name + (e.shown ? QString() : QStringLiteral("(隐)"));
        return list;
    };
    QCOMPARE(names(true), words(QStringLiteral("S M L XL")));

    // One size used by a barcode: removing it hides it; the unused one goes.
    const Articles articles(s.db());
    const qint64 article = articles.add(
            { QStringLiteral("B1"), QStringLiteral("衬衫"), QStringLiteral("99"), 0, 0, {} });
    const qint64 style = articles.addStyle(article, QStringLiteral("B1-01"), {});
    // The only cell pairs colour 0 with size m, so of the four sizes only M is in use by a
    // barcode.
    articles.createBarcodes(style, { { 0, m, QStringLiteral("111") } });
    // remove gives false when the row is kept but hidden and true when it is deleted. The count of
    // 3 below confirms that M's row stays.
    QVERIFY(!sizes.remove(m));
    QVERIFY(sizes.remove(xl));
    QCOMPARE(names(true), words(QStringLiteral("S M(隐) L")));
    QCOMPARE(names(false), words(QStringLiteral("S L")));
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from SL_Size")), 3);

    // Order 5 moves the renamed XS after L, and true keeps it shown.
    sizes.change(small, QStringLiteral("XS"), 5, true);
    QCOMPARE(names(true), words(QStringLiteral("M(隐) L XS")));
    // A name in use, hidden or not, whatever its letter case: refused.
    QCOMPARE(refusalOf([&] { sizes.change(l, QStringLiteral("m"), 3, true); }),
             QStringLiteral("尺码“m”已经有了，不能重复。"));
    // An empty name is refused, and the wording names colour because the list is of the colour
    // kind.
    QCOMPARE(refusalOf([&] { ColourSizeList(s.db(), ColourSizeList::Kind::Colour).add({}, 1); }),
             QStringLiteral("请输入颜色名称。"));
}

void TestStockCore::generatedBarcodesAreShopEan13()
{
    // Worked by hand: 2 9 0 0 0 0 0 0 0 0 0 1 → 2 + 0 + 0 + … odd places 2+0+0+0+0+0 = 2,
    // even places (9+0+0+0+0+1) × 3 = 30; 32 → check 8.
    QCOMPARE(Articles::ean13(QStringLiteral("290000000001")), QStringLiteral("2900000000018"));
    // A shop's known label: 690123456789 → 6901234567892.
    QCOMPARE(Articles::ean13(QStringLiteral("690123456789")), QStringLiteral("6901234567892"));

    // The shop starts empty, so the only code with the shop's prefix is the one added below.
    ShopFixture s(ShopFixture::Shop::Empty);
    const ColourSizeList colours(s.db(), ColourSizeList::Kind::Colour);
    const qint64 red = colours.add(QStringLiteral("红"), 1);
    const qint64 black = colours.add(QStringLiteral("黑"), 2);
    const Articles articles(s.db());
    const qint64 article = articles.add(
            { QStringLiteral("C1"), QStringLiteral("外套"), QStringLiteral("399"), 0, 0, {} });
    const qint64 style = articles.addStyle(article, QStringLiteral("C1-01"), {});
    // A maker's code with the shop's prefix is there already: generated ones go on from it.
    articles.createBarcodes(style, { { red, 0, QStringLiteral("2900000000049") } });
    // Both cells have an empty barcode, so each gets the next serial with its EAN-13 check digit.
    articles.createBarcodes(style, { { black, 0, {} }, { red, 1, {} } });
    QStringList codes;
    for (const BarcodeRow &row : articles.barcodes(style))
        codes << row.barcode;
    // 290000000005: odd 2+0+0+0+0+0 = 2, even (9+0+0+0+0+5) × 3 = 42; 44 → 6.
    // 290000000006: 2 + 45 = 47 → 3.
    QCOMPARE(codes, words(QStringLiteral("2900000000049 2900000000056 2900000000063")));
}

void TestStockCore::badInputIsRefusedWithNothingWritten_data()
{
    QTest::addColumn<QString>("what"); // barcode, price or colour
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Sixty '7's, twice the 30-character limit named in the message.
    const QString sixty(60, u'7');
    QTest::newRow("a barcode of 60 characters")
            << QStringLiteral("barcode") << sixty
            << QStringLiteral("条码“%1”太长，最多30个字符。").arg(sixty);
    const QString bad = QStringLiteral("条码“%1”含有空格、控制字符或其他字符，条码只能由数字、"
                                       "字母和 - . _ / + 组成。");
    QTest::newRow("a barcode with a blank")
            << QStringLiteral("barcode") << QStringLiteral("6901 2345")
            << bad.arg(QStringLiteral("6901 2345"));
    QTest::newRow("a barcode with a tab")
            << QStringLiteral("barcode") << QStringLiteral("6901\t2345")
            << bad.arg(QStringLiteral("6901␉2345"));
    QTest::newRow("a barcode with a NUL")
            << QStringLiteral("barcode") << QStringLiteral("6901") + QChar(0) + QStringLiteral("5")
            << bad.arg(QStringLiteral("6901␀5"));
    // The same message covers all three price rows: -1 is below 0, while 1e12 in exponent form and
    // 1000000000000 written out are both above 999999.99.
    const QString price = QStringLiteral("零售价必须是0到999999.99之间的金额。");
    QTest::newRow("a price of -1") << QStringLiteral("price") << QStringLiteral("-1") << price;
    QTest::newRow("a price of 1e12") << QStringLiteral("price") << QStringLiteral("1e12") << price;
    QTest::newRow("a price of 1000000000000")
            << QStringLiteral("price") << QStringLiteral("1000000000000") << price;
    // 红 is already added by the test body, so this row is a duplicate name.
    QTest::newRow("a colour name used") << QStringLiteral("colour") << QStringLiteral("红")
                                        << QStringLiteral("颜色“红”已经有了，不能重复。");
}

void TestStockCore::badInputIsRefusedWithNothingWritten()
{
    QFETCH(QString, what);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ShopFixture s(ShopFixture::Shop::Empty);
    const ColourSizeList colours(s.db(), ColourSizeList::Kind::Colour);
    const qint64 red = colours.add(QStringLiteral("红"), 1);
    const qint64 blue = colours.add(QStringLiteral("蓝"), 2);
    const Articles articles(s.db());
    const qint64 article = articles.add(
            { QStringLiteral("D1"), QStringLiteral("长裤"), QStringLiteral("159"), 0, 0, {} });
    const qint64 style = articles.addStyle(article, QStringLiteral("D1-01"), {});
    // Taken after setup, so only writes by the refused call can change it.
    const QString before = everything(s);
    QString said;
    if (what == QLatin1String("barcode")) {
        // A good cell before the bad one: neither is written.
        said = refusalOf([&] {
            articles.createBarcodes(style,
                                    { { blue, 0, QStringLiteral("12345") }, { red, 0, typed } });
        });
    } else if (what == QLatin1String("price")) {
        said = refusalOf([&] {
            articles.add({ QStringLiteral("D2"), QStringLiteral("短裤"), typed, 0, 0, {} });
        });
        // The same bad price is refused when changing the existing article D1 as well. The
        // max-price figure in everything() would show a partial write here.
        QCOMPARE(refusalOf([&] {
                     articles.change(
                             article,
                             { QStringLiteral("D1"), QStringLiteral("长裤"), typed, 0, 0, {} });
                 }),
                 message);
    } else {
        // Order 3 is free; only the name collides.
        said = refusalOf([&] { colours.add(typed, 3); });
    }
    QCOMPARE(said, message);
    QCOMPARE(everything(s), before);
}

void TestStockCore::aDuplicateBarcodeNamesItsHolder()
{
    ShopFixture s(ShopFixture::Shop::Empty);
    const qint64 red =
            ColourSizeList(s.db(), ColourSizeList::Kind::Colour).add(QStringLiteral("红"), 1);
    const qint64 m = ColourSizeList(s.db(), ColourSizeList::Kind::Size).add(QStringLiteral("M"), 1);
    const Articles articles(s.db());
    const qint64 first = articles.add(
            { QStringLiteral("E1"), QStringLiteral("毛衣"), QStringLiteral("259"), 0, 0, {} });
    const qint64 second = articles.add(
            { QStringLiteral("E2"), QStringLiteral("开衫"), QStringLiteral("199"), 0, 0, {} });
    const qint64 style = articles.addStyle(first, QStringLiteral("E1-01"), {});
    const qint64 other = articles.addStyle(second, QStringLiteral("E2-01"), {});
    // The one barcode that must survive all the refusals below.
    articles.createBarcodes(style, { { red, m, QStringLiteral("6901234567892") } });
    QCOMPARE(refusalOf([&] {
                 // Blanks around the code are trimmed before the check, so it collides with
                 // E1-01's code. The message names the holder's article, style, colour and size.
                 articles.createBarcodes(other, { { red, m, QStringLiteral(" 6901234567892 ") } });
             }),
             QStringLiteral(
                     "条码 6901234567892 已经用在货号 E1、款号 E1-01（红，M）上，不能重复。"));
    // The two cells differ, (红, 0) and (红, M), but they repeat the code 55 within one call. This
    // is refused even though no row holds 55 yet.
    QCOMPARE(refusalOf([&] {
                 articles.createBarcodes(
                         other,
                         { { red, 0, QStringLiteral("55") }, { red, m, QStringLiteral("55") } });
             }),
             QStringLiteral("条码 55 在表格中填了两次。"));
    // An empty code for a cell that already has a barcode is refused instead of generating a
    // second one.
    QCOMPARE(refusalOf([&] {
                 articles.createBarcodes(style, { { red, m, {} } });
             }),
             QStringLiteral("款号 E1-01 的（红，M）已经有条码了。"));
    // Style codes must be unique across articles, not only within E2.
    QCOMPARE(refusalOf([&] { articles.addStyle(second, QStringLiteral("E1-01"), {}); }),
             QStringLiteral("款号 E1-01 已经有了（货号 E1），不能重复。"));
    QCOMPARE(refusalOf([&] {
                 articles.add({ QStringLiteral("E1"),
                                QStringLiteral("x"),
                                QStringLiteral("1"),
                                0,
                                0,
                                {} });
             }),
             QStringLiteral("货号 E1 已经有了（毛衣），不能重复。"));
    // Only the first barcode exists, so none of the refused calls wrote a Pro_Tiao row.
    QCOMPARE(s.number(QStringLiteral("select count(*) as n from Pro_Tiao")), 1);
}

void TestStockCore::aNewShopFromArticleToTillAndBack()
{
    ShopFixture s(ShopFixture::Shop::Empty);
    const ColourSizeList colours(s.db(), ColourSizeList::Kind::Colour);
    const ColourSizeList sizes(s.db(), ColourSizeList::Kind::Size);
    QList<qint64> colourIds, sizeIds;
    // One counter for both lists: the colours get orders 1–3 and the sizes 4–7.
    int order = 0;
    for (const char *name : { "红", "白", "黑" })
        colourIds << colours.add(QString::fromUtf8(name), ++order);
    for (const char *name : { "S", "M", "L", "XL" })
        sizeIds << sizes.add(QString::fromUtf8(name), ++order);
    const Articles articles(s.db());
    const qint64 article = articles.add({ QStringLiteral("F1"), QStringLiteral("连帽卫衣"),
                                          QStringLiteral("129.5"), 0, 0, QStringLiteral("秋款") });
    const qint64 style =
            articles.addStyle(article, QStringLiteral("F1-01"), QStringLiteral("宽松"));
    articles.addStyle(article, QStringLiteral("F1-02"), QStringLiteral("修身"));
    QCOMPARE(articles.styles(article).size(), 2);

    // Colour-major order, so cell index = colour × 4 + size. 红 M is 0 × 4 + 1 = 1 and 黑 XL is 2 ×
    // 4 + 3 = 11.
    QList<GridCell> grid;
    for (qint64 c : colourIds)
        for (qint64 z : sizeIds)
            grid.append({ c, z, {} });
    const QList<qint64> barcodes = articles.createBarcodes(style, grid);
    // 3 colours × 4 sizes.
    QCOMPARE(barcodes.size(), 12);
    // Counting distinct codes proves that the 12 generated codes do not repeat.
    QCOMPARE(s.number(QStringLiteral("select count(distinct Pro_TiaoTiaoMa) as n from Pro_Tiao")),
             12);

    NewReceipt in;
    for (qint64 id : barcodes)
        in.lines.append({ id, 2, std::nullopt });
    // Also used for the return at the end.
    const Cashier by { 1, QStringLiteral("admin"), 0, s.clock.now() };
    GoodsReceipts(s.db()).post(in, by);

    // 红 M is the grid's second cell.
    const qint64 redM = barcodes[1];
    Query code(s.db(),
               QStringLiteral("select Pro_TiaoTiaoMa from Pro_Tiao where Pro_TiaoID = :id"));
    code.bind(QStringLiteral(":id"), redM).exec();
    QVERIFY(code.next());
    const QString redMCode = code.text(QStringLiteral("Pro_TiaoTiaoMa"));

    s.t.exec(QStringLiteral("update DataSeting set SaoMaYes = '2'"));
    const RetailBills bills(s.db());
    const QString billNo = bills.newBillNo(s.clock.now().date());
    const RetailArticle found = bills.articleByBarcode(redMCode);
    QCOMPARE(found.barcodeId, redM);
    NewRetailLine line;
    line.billNo = billNo;
    line.billDate = s.clock.now().date();
    line.barcode = redMCode;
    line.scannedBarcodeId = found.barcodeId;
    line.adminId = 1;
    line.productName = found.name;
    // Both prices are taken from the barcode lookup.
    line.price = line.salePrice = found.price;
    line.quantity = 1;
    bills.addLine(line);
    RetailPaymentRequest p;
    p.billNo = billNo;
    p.cardShown = QStringLiteral("XX20260314001");
    // The full total is paid in cash, with the amount read back from the bill.
    p.amountDue = p.cash = bills.totals(billNo).amount;
    p.pieces = 1;
    // The returned sale id is what the return loads at the end.
    const qint64 sale = RetailPosting(s.db(), s.clock).post(p, 1);

    for (qint64 id : barcodes)
        QCOMPARE(barcodeOnHand(s.db(), id), id == redM ? 1 : 2);
    // The style's grid: 1 in (红, M), 2 elsewhere; the other style has none.
    const StockGrid stock = StockQuery(s.db()).grid(style);
    QCOMPARE(stock.colours, words(QStringLiteral("红 白 黑")));
    QCOMPARE(stock.sizes, words(QStringLiteral("S M L XL")));
    // cells[colour][size]: [0][1] is 红 M after the sale, and [2][3] is 黑 XL, which was untouched.
    QCOMPARE(stock.cells[0][1], std::optional<qint64>(1));
    QCOMPARE(stock.cells[2][3], std::optional<qint64>(2));
    // 红: 4 sizes × 2 − 1 = 7; the others 4 × 2 = 8. By size, M is 3 × 2 − 1 = 5 and the rest 6.
    QCOMPARE(stock.colourTotals, QList<qint64>({ 7, 8, 8 }));
    QCOMPARE(stock.sizeTotals, QList<qint64>({ 6, 5, 6, 6 }));
    QCOMPARE(stock.total, 23);
    // 24 pieces in at 129.5 = 3108; one sold, at the bill line's price, which
    // the retail bill keeps in whole money: 129.
    std::optional<Article> after = articles.article(article);
    QCOMPARE(after->sold, Money::fromWhole(1));
    QCOMPARE(after->inStock, Money::fromWhole(23));
    QCOMPARE(after->amountSold, money("129"));
    // 2979 is 3108 − 129, not 23 × 129.5 = 2978.5, so the stock value falls by the amount sold.
    QCOMPARE(after->stockValue, money("2979"));

    const SaleReturns returns(s.db());
    ReturnRequest back;
    back.saleId = sale;
    // One piece of the sale's only line goes back.
    back.pieces = { { returns.load(sale).lines.first().saleDetailId, 1 } };
    returns.post(back, by);
    QCOMPARE(barcodeOnHand(s.db(), redM), 2);
    after = articles.article(article);
    QCOMPARE(after->inStock, Money::fromWhole(24));
    // 2979 + 129, so the return adds back exactly the amount the sale took off.
    QCOMPARE(after->stockValue, money("3108"));
}

// No window is shown, so no widget application is needed.
QTEST_GUILESS_MAIN(TestStockCore)
#include "tst_stock_core.moc"
