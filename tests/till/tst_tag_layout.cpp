// Hang tags laid out on the three label sizes: where each text and bar goes,
// in millimetres, worked out by hand from the label's rows and the Code 128
// symbol; codes a tag cannot carry; the till's own printer settings file.

#include "data/Refusal.h"
#include "till/TagLayout.h"
#include "till/TillPrinterSettings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vxr;

Q_DECLARE_METATYPE(vxr::TagSize)

namespace {

// A text as "text @ x,y wxh pt [bold]" so a whole tag compares at once.
QString describe(const TagText &t)
{
    return QStringLiteral("%1 @ %2,%3 %4x%5 %6%7")
            .arg(t.text)
            .arg(t.box.x())
            .arg(t.box.y())
            .arg(t.box.width())
            .arg(t.box.height())
            .arg(t.pointSize)
            .arg(t.bold ? QStringLiteral(" bold") : QString());
}

QStringList describe(const QList<TagText> &texts)
{
    QStringList list;
    for (const TagText &t : texts)
        list << describe(t);
    return list;
}

TagProduct stripedShirt()
{
    TagProduct p;
    p.code = QStringLiteral("69200112");
    p.name = QStringLiteral("条纹T恤");
    p.price = Money::fromWhole(89);
    p.brand = QStringLiteral("依恋");
    p.size = QStringLiteral("M");
    p.colour = QStringLiteral("白色");
    return p;
}

} // namespace

class TstTagLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layoutOfEachSize_data();
    void layoutOfEachSize();
    void missingTextsLeaveTheirRowsEmpty();
    void moduleFollowsTheCodeLength_data();
    void moduleFollowsTheCodeLength();
    void codesATagCannotCarry_data();
    void codesATagCannotCarry();
    void printerSettingsKeptInTheFile();
};

// "69200112" is Start C, four digit pairs, the check character and Stop:
// 6 × 11 + 13 = 79 modules. Start C is bar 2, space 1, bar 1, space 2, bar 3,
// space 2; Stop ends on a bar of 2 modules at module 77. The module is the
// widest whole number of 0.125 mm dots for which 79 + 2 × 10 quiet modules fit
// between the 2 mm margins; the bars are centred.
void TstTagLayout::layoutOfEachSize_data()
{
    QTest::addColumn<TagSize>("size");
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<double>("module");
    QTest::addColumn<QRectF>("firstBar");
    QTest::addColumn<QRectF>("thirdBar");
    QTest::addColumn<QRectF>("lastBar");

    // 36 mm / 99 = 0.364 → 2 dots = 0.25 mm; 79 × 0.25 = 19.75; left (40 − 19.75) / 2.
    QTest::newRow("40x30") << TagSize::Mm40x30 << QSizeF(40, 30)
                           << QStringList { QStringLiteral("本店 @ 2,1.5 36x3.5 7 bold"),
                                            QStringLiteral("条纹T恤 @ 2,5 36x3.5 7"),
                                            QStringLiteral("依恋  M  白色 @ 2,8.5 36x3 6"),
                                            QStringLiteral("￥89.00 @ 2,11.5 36x4.5 11 bold"),
                                            QStringLiteral("69200112 @ 2,25 36x3 7") }
                           << 0.25 << QRectF(10.125, 16.5, 0.5, 8.5)
                           << QRectF(11.625, 16.5, 0.75, 8.5) << QRectF(29.375, 16.5, 0.5, 8.5);
    // 46 mm / 99 = 0.465 → 3 dots = 0.375 mm; 79 × 0.375 = 29.625; left 10.1875.
    QTest::newRow("50x30") << TagSize::Mm50x30 << QSizeF(50, 30)
                           << QStringList { QStringLiteral("本店 @ 2,1.5 46x3.5 7 bold"),
                                            QStringLiteral("条纹T恤 @ 2,5 46x3.5 7"),
                                            QStringLiteral("依恋  M  白色 @ 2,8.5 46x3 6"),
                                            QStringLiteral("￥89.00 @ 2,11.5 46x4.5 11 bold"),
                                            QStringLiteral("69200112 @ 2,25 46x3 7") }
                           << 0.375 << QRectF(10.1875, 16.5, 0.75, 8.5)
                           << QRectF(12.4375, 16.5, 1.125, 8.5) << QRectF(39.0625, 16.5, 0.75, 8.5);
    // 56 mm / 99 = 0.566 → 4 dots = 0.5 mm; 79 × 0.5 = 39.5; left 10.25.
    QTest::newRow("60x40") << TagSize::Mm60x40 << QSizeF(60, 40)
                           << QStringList { QStringLiteral("本店 @ 2,2 56x4.5 9 bold"),
                                            QStringLiteral("条纹T恤 @ 2,6.5 56x4.5 9"),
                                            QStringLiteral("依恋  M  白色 @ 2,11 56x4 8"),
                                            QStringLiteral("￥89.00 @ 2,15 56x6 14 bold"),
                                            QStringLiteral("69200112 @ 2,33.5 56x4 9") }
                           << 0.5 << QRectF(10.25, 21.5, 1, 12) << QRectF(13.25, 21.5, 1.5, 12)
                           << QRectF(48.75, 21.5, 1, 12);
}

void TstTagLayout::layoutOfEachSize()
{
    QFETCH(TagSize, size);
    QFETCH(QSizeF, paper);
    QFETCH(QStringList, texts);
    QFETCH(double, module);
    QFETCH(QRectF, firstBar);
    QFETCH(QRectF, thirdBar);
    QFETCH(QRectF, lastBar);

    const TagLayout tag = TagLayout::build(QStringLiteral("本店"), stripedShirt(), size);
    QCOMPARE(tag.paper(), paper);
    QCOMPARE(describe(tag.texts()), texts);
    QCOMPARE(tag.modules(), 79);
    QCOMPARE(tag.moduleMm(), module);
    QVERIFY(tag.bars().size() >= 3);
    QCOMPARE(tag.bars().first(), firstBar);
    QCOMPARE(tag.bars().at(1).x(), firstBar.x() + 3 * module);
    QCOMPARE(tag.bars().at(1).width(), module);
    QCOMPARE(tag.bars().at(2), thirdBar);
    QCOMPARE(tag.bars().last(), lastBar);
    // Centred: as much paper right of the last bar as left of the first.
    QCOMPARE(paper.width() - tag.bars().last().right(), tag.bars().first().left());
}

void TstTagLayout::missingTextsLeaveTheirRowsEmpty()
{
    TagProduct p;
    p.code = QStringLiteral(" 6901010 ");
    p.name = QStringLiteral("针织开衫");
    p.price = Money::parseOrRefuse(u"19.9");
    p.size = QStringLiteral("  ");
    const TagLayout tag = TagLayout::build(QStringLiteral("  "), p, TagSize::Mm40x30);
    QCOMPARE(describe(tag.texts()),
             (QStringList { QStringLiteral("针织开衫 @ 2,5 36x3.5 7"),
                            QStringLiteral("￥19.90 @ 2,11.5 36x4.5 11 bold"),
                            QStringLiteral("6901010 @ 2,25 36x3 7") }));
}

void TstTagLayout::moduleFollowsTheCodeLength_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<TagSize>("size");
    QTest::addColumn<int>("modules");
    QTest::addColumn<double>("module");
    QTest::addColumn<double>("left");

    // Seven digits: one alone in set B, a switch to C, three pairs: Start, 5
    // characters, check = 7 × 11 + Stop 13 = 90; 36 / 110 = 0.327 → 0.25 mm;
    // (40 − 22.5) / 2.
    QTest::newRow("seven digits") << QStringLiteral("6901001") << TagSize::Mm40x30 << 90 << 0.25
                                  << 8.75;
    // Twenty letters in set B: (1 + 20 + 1) × 11 + 13 = 255; 36 / 275 = 0.131
    // → one dot; (40 − 31.875) / 2.
    QTest::newRow("twenty letters")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << TagSize::Mm40x30 << 255 << 0.125 << 4.0625;
}

void TstTagLayout::moduleFollowsTheCodeLength()
{
    QFETCH(QString, code);
    QFETCH(TagSize, size);
    QFETCH(int, modules);
    QFETCH(double, module);
    QFETCH(double, left);

    TagProduct p;
    p.code = code;
    p.name = QStringLiteral("样品");
    const TagLayout tag = TagLayout::build(QString(), p, size);
    QCOMPARE(tag.modules(), modules);
    QCOMPARE(tag.moduleMm(), module);
    QCOMPARE(tag.bars().first().x(), left);
    QCOMPARE(tag.bars().last().right(), left + modules * module);
}

void TstTagLayout::codesATagCannotCarry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<TagSize>("size");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QStringLiteral("   ") << TagSize::Mm40x30
                           << QStringLiteral("编码为空，不能打印条码！");
    QTest::newRow("Chinese") << QStringLiteral("衬衫01") << TagSize::Mm60x40
                             << QStringLiteral("编码“衬衫01”含有条码不能表示的字符！");
    // (1 + 40 + 1) × 11 + 13 = 475 modules + 20: 56 / 495 = 0.113 mm, less than a dot.
    QTest::newRow("too long even on 60x40")
            << QString(40, QLatin1Char('A')) << TagSize::Mm60x40
            << QStringLiteral("编码“%1”太长，60×40 mm的标签放不下它的条码！")
                       .arg(QString(40, QLatin1Char('A')));
}

void TstTagLayout::codesATagCannotCarry()
{
    QFETCH(QString, code);
    QFETCH(TagSize, size);
    QFETCH(QString, message);

    TagProduct p;
    p.code = code;
    p.name = QStringLiteral("样品");
    try {
        TagLayout::build(QStringLiteral("本店"), p, size);
        QFAIL("the tag was laid out");
    } catch (const Refusal &refusal) {
        QCOMPARE(refusal.message(), message);
    }
}

void TstTagLayout::printerSettingsKeptInTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/till.ini"));

    const TillPrinterSettings fresh = TillPrinterSettings::load(path);
    QCOMPARE(fresh.tagPrinter, QString());
    QCOMPARE(fresh.tagSize, TagSize::Mm40x30);
    QCOMPARE(fresh.drawerOnReceiptPrinter, false);

    TillPrinterSettings changed;
    changed.tagPrinter = QStringLiteral("标签机");
    changed.tagSize = TagSize::Mm60x40;
    changed.drawerOnReceiptPrinter = true;
    changed.save(path);
    const TillPrinterSettings read = TillPrinterSettings::load(path);
    QCOMPARE(read.tagPrinter, changed.tagPrinter);
    QCOMPARE(read.tagSize, TagSize::Mm60x40);
    QCOMPARE(read.drawerOnReceiptPrinter, true);
}

QTEST_GUILESS_MAIN(TstTagLayout)
#include "tst_tag_layout.moc"
