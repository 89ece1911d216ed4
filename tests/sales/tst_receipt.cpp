// The receipt's lines: positions, fonts and texts of a whole sale, the padding
// helpers, and the cases where lines drop out or move up.

#include "ReceiptExample.h"
#include "data/DbError.h"
#include "data/NumberText.h"
#include "till/ReceiptLayout.h"

#include <QTest>

using namespace vxr;
using namespace vxr::test;

using Expected = QList<std::pair<int, QString>>;

namespace {

// Spells out expected padding as a count of spaces, so the expected strings below can show it as
// sums such as 7 + 3 rather than as literal runs of blanks.
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// The 32-star rule printed above and below the shop title in the worked example; the empty-title
// and long-title rows look for it at 68 and at 98.
const QString Stars = QStringLiteral("********************************");
// Separates the item lines from the totals; the rows check it at 338 in the example, at 218 when
// there are no item lines and at 368 when a memo wraps.
const QString DashedRule =
        QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");

// Returns the first line whose y equals the one asked for, or nullptr when no line sits there;
// linesDropOutOrMoveUp turns nullptr into a "no line at y" failure instead of dereferencing it.
const ReceiptLine *lineAt(const ReceiptLayout &layout, int y)
{
    for (const ReceiptLine &line : layout.lines())
        if (line.y == y)
            return &line;
    return nullptr;
}

} // namespace

// The slots follow QTest's data-driven pattern: each _data slot declares columns and rows, and the
// slot of the same name fetches one row per run.
class TestReceipt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void add0_data();
    void add0();
    void addKongge_data();
    void addKongge();
    void workedExample_data();
    void workedExample();
    void linesDropOutOrMoveUp_data();
    void linesDropOutOrMoveUp();
    void databaseErrorRaises();
};

// The rows pin add0 down. It pads with leading zeros to the width. A number as wide as the width
// or wider comes back unchanged, so 123456789 in width 8 stays nine digits. The width is capped at
// 20, so width 25 and number 7 give nineteen zeros and a 7.
void TestReceipt::add0_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sale 57") << 8 << qint64(57) << QStringLiteral("00000057");
    QTest::newRow("cashier 1") << 3 << qint64(1) << QStringLiteral("001");
    QTest::newRow("as wide as the width") << 3 << qint64(123) << QStringLiteral("123");
    QTest::newRow("wider than the width") << 8 << qint64(123456789) << QStringLiteral("123456789");
    QTest::newRow("width above 20 pads to 20")
            << 25 << qint64(7) << QStringLiteral("00000000000000000007");
}

void TestReceipt::add0()
{
    QFETCH(int, width);
    QFETCH(qint64, number);
    QFETCH(QString, expected);
    QCOMPARE(vxr::add0(width, number), expected);
}

// blankCount is how many spaces addKongge puts before the text. Every row fits max(0, min(width,
// 100) − 2 × columns), where a Latin character takes one column and a Chinese one two. For
// example, price 79 in width 12 gives 12 − 4 = 8, "RMB 316.00" in width 50 gives 50 − 20 = 30, and
// quantity 100 in width 5 gives 5 − 6, held at 0.
void TestReceipt::addKongge_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blankCount");
    QTest::newRow("price 79") << 12 << QStringLiteral("79") << 8;
    QTest::newRow("quantity 2") << 5 << QStringLiteral("2") << 3;
    QTest::newRow("amount due") << 50 << QStringLiteral("RMB 316.00") << 30;
    QTest::newRow("quantity of two characters") << 5 << QStringLiteral("12") << 1;
    QTest::newRow("quantity of three characters") << 5 << QStringLiteral("100") << 0;
    QTest::newRow("price of six characters") << 12 << QStringLiteral("1234.5") << 0;
    QTest::newRow("longer than the width") << 2 << QStringLiteral("abc") << 0;
    // 衬衫 counts four columns, so width 10 leaves 10 − 8 = 2 blanks, and width 6 would go negative
    // and gives none.
    QTest::newRow("Chinese counts two") << 10 << QStringLiteral("衬衫") << 2;
    QTest::newRow("Chinese, not positive") << 6 << QStringLiteral("衬衫") << 0;
    QTest::newRow("Chinese in a price column") << 12 << QStringLiteral("衬衫") << 4;
    // Width 120 is taken as 100, so "ab" gets 100 − 4 = 96 blanks; in the next row, width 150 with
    // "1" gets 100 − 2 = 98.
    QTest::newRow("width capped at 100") << 120 << QStringLiteral("ab") << 96;
    QTest::newRow("width capped at 100, one character") << 150 << QStringLiteral("1") << 98;
}

// The text itself comes back unchanged after the blanks; only the prefix depends on the width.
void TestReceipt::addKongge()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(int, blankCount);
    QCOMPARE(vxr::addKongge(width, text), blanks(blankCount) + text);
}

// Both paper widths lay out the same lines at the same heights. The support line's wording is the
// only difference between them, down to the trailing space on the 80 mm one.
void TestReceipt::workedExample_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("supportLine");
    QTest::newRow("58 mm") << false << QStringLiteral("Vexaro会员管理软件提供技术支持");
    QTest::newRow("80 mm") << true << QStringLiteral("技术支持:Vexaro会员管理软件 ");
}

void TestReceipt::workedExample()
{
    QFETCH(bool, wide);
    QFETCH(QString, supportLine);
    // addExampleSale writes the example sale that the expected lines read back: sale 57, member
    // card 8888 and cashier 001, with two items.
    TestDatabase t;
    addExampleSale(t);
    ReceiptRequest request = exampleRequest();
    request.wide = wide;

    // The fixed exampleTime is what the time line prints, so the layout is the same on every run.
    const ReceiptLayout layout =
            ReceiptLayout::build(t.db(), exampleSettings(), request, exampleTime());

    const QString kai = QStringLiteral("楷体");
    const QString narrow = QStringLiteral("Arial Narrow");
    // Every line after the header is Arial Narrow at 9 points, not bold; only the stars and the
    // 12-point bold title use 楷体.
    auto n = [&narrow](int y, const QString &text) {
        return ReceiptLine { y, narrow, 9, false, text };
    };
    // Lines step 30 dots apart, with these exceptions: 38 below the larger title, 60 before the
    // footer (one empty slot after the points) and 300 from the support line to the feed line. In
    // the item rows each blank sum is a fixed gap of 7, 4 or 5 plus addKongge's padding for the
    // right-aligned figure. Quantity 2 in width 5 adds 3, price 79 in width 12 adds 8, and amount
    // 158 in width 12 adds 6.
    const QList<ReceiptLine> expected = {
        { 0, kai, 9, false, Stars },
        { 30, kai, 12, true, QStringLiteral("本店") },
        { 68, kai, 9, false, Stars },
        n(98, QStringLiteral("流水号：200800000057")),
        n(128, QStringLiteral("会员卡：8888") + blanks(8) + QStringLiteral("收银员：001")),
        n(158, QStringLiteral("- - - - - - - - - - -  销   售  - - - - - - - - - - - -")),
        n(188, QStringLiteral("编码/名称      数量    单  价    金  额")),
        n(218, QStringLiteral("牛仔裤  (改短)")),
        n(248,
          QStringLiteral("300000120") + blanks(7 + 3) + QStringLiteral("2") + blanks(4 + 8)
                  + QStringLiteral("79") + blanks(5 + 6) + QStringLiteral("158")),
        n(278, QStringLiteral("衬衫")),
        n(308,
          QStringLiteral("500000121") + blanks(7 + 3) + QStringLiteral("1") + blanks(4 + 6)
                  + QStringLiteral("158") + blanks(5 + 6) + QStringLiteral("158")),
        n(338, DashedRule),
        n(368, QStringLiteral("总价格") + blanks(30) + QStringLiteral("RMB 316.00")),
        n(398, QStringLiteral("现金") + blanks(49 - 6) + QStringLiteral("400")),
        n(428, QStringLiteral("找零") + blanks(55 - 4) + QStringLiteral("84")),
        n(458, QStringLiteral("积分") + blanks(49) + QStringLiteral("29")),
        n(488, QStringLiteral("总积分") + blanks(44) + QStringLiteral("129")),
        n(548, QStringLiteral("谢谢惠顾")),
        n(578, QStringLiteral("时间：2026-03-08 14:05:09")),
        n(608, supportLine),
        n(908, blanks(14) + QStringLiteral(".\r")),
    };
    // Checking the count first keeps the loop from indexing past the end of a shorter layout.
    QCOMPARE(layout.lines().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ReceiptLine &got = layout.lines().at(i);
        const ReceiptLine &want = expected.at(i);
        QCOMPARE(got.y, want.y);
        QCOMPARE(got.text, want.text);
        QCOMPARE(got.fontFamily, want.fontFamily);
        QCOMPARE(got.pointSize, want.pointSize);
        QCOMPARE(got.bold, want.bold);
    }
    QCOMPARE(layout.wide(), wide);
    QCOMPARE(layout.paperWidthMm(), wide ? 80 : 58);
    // The height is 938 dots for both widths: the feed line's 908 plus one 30-dot step.
    QCOMPARE(layout.height(), 938);
}

// Each row runs SQL on the example sale, then checks only the y positions it lists. lineCount is
// the whole layout's count, against 21 lines in the unchanged example, so each row shows how many
// lines dropped out or were added.
void TestReceipt::linesDropOutOrMoveUp_data()
{
    QTest::addColumn<QStringList>("changes"); // SQL run on the example sale
    QTest::addColumn<qint64>("saleId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("footers");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<Expected>("expected");

    const QStringList example = { QStringLiteral("谢谢惠顾") };
    const QString points = QStringLiteral("积分") + blanks(49) + QStringLiteral("29");
    const QString time = QStringLiteral("时间：2026-03-08 14:05:09");

    // Without detail rows the four item lines at 218 to 308 drop out, and everything below moves
    // up 120 dots. The rule goes from 338 to 218 and the points from 458 to 338, leaving 21 − 4 =
    // 17 lines. The total still reads RMB 316.00 with no item lines left.
    QTest::newRow("no lines: the dashed rule at 218")
            << QStringList { QStringLiteral("delete from S_SaleDetail") } << qint64(57)
            << QStringLiteral("本店") << example << 17
            << Expected { { 188, QStringLiteral("编码/名称      数量    单  价    金  额") },
                          { 218, DashedRule },
                          { 248,
                            QStringLiteral("总价格") + blanks(30) + QStringLiteral("RMB 316.00") },
                          { 338, points } };
    // A memo made only of blanks is treated as no memo: the name stands alone, nothing moves, and
    // the layout keeps 21 lines.
    QTest::newRow("memo of blanks gives no brackets")
            << QStringList { QStringLiteral(
                       "update S_SaleDetail set OrderOther = '   ' where SaleDetailID = 120") }
            << qint64(57) << QStringLiteral("本店") << example << 21
            << Expected { { 218, QStringLiteral("牛仔裤") } };
    // An item's name and memo wrap as the footers do, the figures under them,
    // everything after moved down a line.
    QTest::newRow("long memo wraps") << QStringList { QStringLiteral(
            "update S_SaleDetail set OrderOther = '一二三四五六七八九十一二三四五六七八九十一二' "
            "where SaleDetailID = 120") }
                                     << qint64(57) << QStringLiteral("本店") << example << 22
                                     << Expected {
                                            { 218,
                                              QStringLiteral("牛仔裤  (一二三四五六七八九十") },
                                            { 248, QStringLiteral("一二三四五六七八九十一二)") },
                                            { 278,
                                              QStringLiteral("300000120") + blanks(7 + 3)
                                                      + QStringLiteral("2") + blanks(4 + 8)
                                                      + QStringLiteral("79") + blanks(5 + 6)
                                                      + QStringLiteral("158") },
                                            { 308, QStringLiteral("衬衫") },
                                            { 368, DashedRule }
                                        };
    // Quantity 12 takes one blank of padding (5 − 4) and price 1234.5 takes none (12 − 12). The
    // amount, 12 × 1234.5 = 14814, prints without decimals and with two blanks (12 − 10).
    QTest::newRow("two-digit quantity, six-character price")
            << QStringList { QStringLiteral(
                       "update S_SaleDetail set ProShuliang = 12, ProSalePrice = 1234.5 "
                       "where SaleDetailID = 120") }
            << qint64(57) << QStringLiteral("本店") << example << 21
            << Expected { { 248,
                            QStringLiteral("300000120") + blanks(7 + 1) + QStringLiteral("12")
                                    + blanks(4) + QStringLiteral("1234.5") + blanks(5 + 2)
                                    + QStringLiteral("14814") } };
    // The footers "   " and the null string are skipped. 谢谢惠顾 takes the first footer slot at 548
    // and " 欢迎再来 " follows with its spaces. One more footer line than the example gives 22 lines.
    QTest::newRow("blank footer skipped, the next moves up, kept untrimmed")
            << QStringList() << qint64(57) << QStringLiteral("本店")
            << QStringList { QStringLiteral("   "), QStringLiteral("谢谢惠顾"), QString(),
                             QStringLiteral(" 欢迎再来 ") }
            << 22
            << Expected { { 548, QStringLiteral("谢谢惠顾") },
                          { 578, QStringLiteral(" 欢迎再来 ") },
                          { 608, time } };
    // Both tables get the new ID so the details still belong to the sale. add0 of width 8 returns
    // the nine digits unchanged, so the serial reads 2008 followed by the ID; no other line moves.
    QTest::newRow("nine-digit sale ID has no zeros")
            << QStringList { QStringLiteral("update S_SaleDetail set SaleID = 123456789"),
                             QStringLiteral("update S_Sale set SaleID = 123456789") }
            << qint64(123456789) << QStringLiteral("本店") << example << 21
            << Expected { { 98, QStringLiteral("流水号：2008123456789") },
                          { 338, DashedRule },
                          { 458, points } };
    // An empty title still takes its slot at 30, so every later line keeps its position from the
    // example.
    QTest::newRow("empty title keeps the layout")
            << QStringList() << qint64(57) << QString() << example << 21
            << Expected { { 30, QString() },
                          { 68, Stars },
                          { 578, time },
                          { 908, blanks(14) + QStringLiteral(".\r") } };
    // Longer than the 58 mm roll takes (30 columns, a Chinese character two):
    // the rest goes on the next line, and what follows moves down.
    QTest::newRow("long footer wraps")
            << QStringList() << qint64(57) << QStringLiteral("本店")
            << QStringList { QStringLiteral("一二三四五六七八九十一二三四五六七八九十") } << 22
            << Expected { { 548, QStringLiteral("一二三四五六七八九十一二三四五") },
                          { 578, QStringLiteral("六七八九十") },
                          { 608, time } };
    // "Thank you for shopping with us" is exactly 30 columns. The break falls right after it, and
    // the rest keeps its leading comma.
    QTest::newRow("footer of letters wraps at 30")
            << QStringList() << qint64(57) << QStringLiteral("本店")
            << QStringList { QStringLiteral("Thank you for shopping with us, see you soon") } << 22
            << Expected { { 548, QStringLiteral("Thank you for shopping with us") },
                          { 578, QStringLiteral(", see you soon") },
                          { 608, time } };
    // The title takes 22 columns in its larger font.
    QTest::newRow("long title wraps, the body moves down")
            << QStringList() << qint64(57) << QStringLiteral("一二三四五六七八九十一二") << example
            << 22
            << Expected { { 30, QStringLiteral("一二三四五六七八九十一") },
                          { 60, QStringLiteral("二") },
                          { 98, Stars },
                          { 128, QStringLiteral("流水号：200800000057") },
                          { 578, QStringLiteral("谢谢惠顾") },
                          { 608, time } };
    // Without the sale row both points lines drop out, and so does the empty slot before the
    // footer. The footer sits at 458, right under the change line at 428, and the time moves to
    // 488, leaving 19 lines.
    QTest::newRow("no sale row: no points lines, footer where the points were")
            << QStringList { QStringLiteral("delete from S_Sale") } << qint64(57)
            << QStringLiteral("本店") << example << 19
            << Expected { { 458, QStringLiteral("谢谢惠顾") }, { 488, time } };
    // Without the member row only the total-points line at 488 drops out. The sale's own points
    // stay at 458, and the footer follows at 488 with no empty slot, leaving 20 lines.
    QTest::newRow("no member row: footer where the member's points would be")
            << QStringList { QStringLiteral("delete from User_Info") } << qint64(57)
            << QStringLiteral("本店") << example << 20
            << Expected { { 458, points }, { 488, QStringLiteral("谢谢惠顾") }, { 518, time } };
}

// Rebuilds the example with this row's SQL, title and footers. Lines are found by their y, so a
// row names only the positions it cares about.
void TestReceipt::linesDropOutOrMoveUp()
{
    QFETCH(QStringList, changes);
    QFETCH(qint64, saleId);
    QFETCH(QString, title);
    QFETCH(QStringList, footers);
    QFETCH(int, lineCount);
    QFETCH(Expected, expected);
    TestDatabase t;
    addExampleSale(t);
    for (const QString &sql : changes)
        t.exec(sql);
    ShopSettings settings = exampleSettings();
    settings.Biaoti = title;
    // Padding the list to five lets a row give fewer footers; the unused settings get null
    // strings, which the blank-footer row shows are skipped.
    footers.resize(5);
    settings.piaowei1 = footers[0];
    settings.piaowei2 = footers[1];
    settings.piaowei3 = footers[2];
    settings.piaowei4 = footers[3];
    settings.piaowei5 = footers[4];
    ReceiptRequest request = exampleRequest();
    // The nine-digit row renames sale 57, so the request must carry the ID that the row uses.
    request.saleId = saleId;

    const ReceiptLayout layout = ReceiptLayout::build(t.db(), settings, request, exampleTime());

    for (const auto &[y, text] : expected) {
        const ReceiptLine *line = lineAt(layout, y);
        QVERIFY2(line, qPrintable(QStringLiteral("no line at %1").arg(y)));
        QCOMPARE(line->text, text);
    }
    QCOMPARE(layout.lines().size(), lineCount);
    // Whatever drops out, the support line and the feed line follow the time.
    const qsizetype count = layout.lines().size();
    QCOMPARE(layout.lines().at(count - 2).y, layout.lines().at(count - 3).y + 30);
    QCOMPARE(layout.lines().at(count - 1).y, layout.lines().at(count - 3).y + 330);
}

// With the sale-detail view and table dropped, build throws DbError rather than returning a layout
// without item lines.
void TestReceipt::databaseErrorRaises()
{
    TestDatabase t;
    addExampleSale(t);
    t.exec(QStringLiteral("drop view S_SaleDetail_All"));
    t.exec(QStringLiteral("drop table S_SaleDetail"));
    QVERIFY_THROWS_EXCEPTION(
            DbError,
            ReceiptLayout::build(t.db(), exampleSettings(), exampleRequest(), exampleTime()));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; building a layout needs no widgets.
QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"
