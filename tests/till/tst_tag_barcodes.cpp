// Every code of the sample shop, the catalogue's products and the stock
// system's barcodes, printed on a tag of each size and read back by a barcode
// decoder: from the picture the printer gets, and from the pages of a PDF.

#include "TestDatabase.h"
#include "admin/Catalogue.h"
#include "data/Query.h"
#include "retail/GoodsSearch.h"
#include "till/ui/TagPrinter.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zbar.h>

using namespace vxr;
using namespace vxr::test;
using namespace zbar;

// Registers TagSize with Qt's meta-type system so the data table can hold it in a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(vxr::TagSize)

namespace {

// What zbar reads in the picture: "CODE-128 text" per symbol found.
QStringList decode(const QImage &picture)
{
    // Grayscale8 gives one byte per pixel, which is what zbar's Y800 format expects. QImage rows
    // may be padded, so each row is copied at exactly width bytes to build a tightly packed
    // buffer.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(grey.width() * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());

    // With ZBAR_NONE the enable setting applies to every symbology, so a wrong symbol type would
    // still be reported rather than missed.
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    // The null cleanup handler leaves the buffer owned by pixels, which stays alive until after
    // zbar_image_destroy.
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    zbar_scan_image(scanner, image);
    QStringList found;
    // Each symbol gives one entry: its type name, a space, then its data. For example, a Code 128
    // bar reading 6901001 becomes "CODE-128 6901001".
    for (const zbar_symbol_t *s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
        found << QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s)))
                        + QLatin1Char(' ') + QString::fromLatin1(zbar_symbol_get_data(s));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// Ascending Pro2ID fixes the order of the catalogue tags, which the test compares position by
// position.
QList<qint64> catalogueIds(const Database &db)
{
    Query q(db, QStringLiteral("select Pro2ID from Pro2 order by Pro2ID"));
    q.exec();
    QList<qint64> ids;
    while (q.next())
        ids << q.integer(QStringLiteral("Pro2ID"));
    return ids;
}

QStringList stockBarcodes(const Database &db)
{
    // Rows come in Pro_TiaoID order so the stock codes follow the catalogue codes in a fixed
    // sequence.
    Query q(db, QStringLiteral("select Pro_TiaoTiaoMa from Pro_Tiao order by Pro_TiaoID"));
    q.exec();
    QStringList codes;
    while (q.next())
        codes << q.text(QStringLiteral("Pro_TiaoTiaoMa"));
    return codes;
}

// The sample shop's codes, as its own lists hold them.
QStringList sampleCodes()
{
    // The first ten codes are 6901001 to 6901010, with i padded to two digits. They are followed
    // by 16 codes built from article, colour and size (2 or 3). For example, article 1, colour 1,
    // size 2 gives 69200112. That makes 26 codes in all.
    QStringList codes;
    for (int i = 1; i <= 10; ++i)
        codes << QStringLiteral("69010%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int article = 1; article <= 4; ++article) {
        for (int colour = 1; colour <= 2; ++colour) {
            for (int size = 2; size <= 3; ++size)
                codes << QStringLiteral("69200%1%2%3").arg(article).arg(colour).arg(size);
        }
    }
    return codes;
}

} // namespace

class TstTagBarcodes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everySampleCodeReadsBack_data();
    void everySampleCodeReadsBack();
    void pdfPagesReadBackInOrder();

private:
    QList<TagProduct> sampleTags() const;

    // init builds a fresh database with the sample shop before each test function, and cleanup
    // drops it, so no test sees another's data.
    std::unique_ptr<TestDatabase> m_db;
};

void TstTagBarcodes::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->addDemo();
}

void TstTagBarcodes::cleanup()
{
    m_db.reset();
}

QList<TagProduct> TstTagBarcodes::sampleTags() const
{
    const Database &db = m_db->db();
    // Catalogue tags come first, then stock tags. This order must match sampleCodes.
    return Catalogue(db).tagProducts(catalogueIds(db))
            + GoodsSearch(db).tagProducts(QStringLiteral("2"), stockBarcodes(db));
}

void TstTagBarcodes::everySampleCodeReadsBack_data()
{
    QTest::addColumn<TagSize>("size");
    QTest::addColumn<double>("dpi");
    // 203.2 dpi is exactly 8 dots per millimetre.
    QTest::newRow("40x30 at 203 dpi") << TagSize::Mm40x30 << 203.2;
    QTest::newRow("50x30 at 203 dpi") << TagSize::Mm50x30 << 203.2;
    QTest::newRow("60x40 at 300 dpi") << TagSize::Mm60x40 << 300.0;
}

void TstTagBarcodes::everySampleCodeReadsBack()
{
    QFETCH(TagSize, size);
    QFETCH(double, dpi);

    const QList<TagProduct> tags = sampleTags();
    QStringList printed, read;
    for (const TagProduct &product : tags) {
        printed << product.code;
        const QStringList found = decode(
                TagPrinter::image(TagLayout::build(QStringLiteral("本店"), product, size), dpi));
        // Exactly one symbol is kept as it is. Zero or several are joined with '|', so a miss
        // shows as empty text and extra symbols show side by side in the failure.
        read << (found.size() == 1 ? found.first() : found.join(QLatin1Char('|')));
    }
    // Checks first that the tags carry the expected codes in order, so that a read mismatch points
    // at printing rather than at the data.
    QCOMPARE(printed, sampleCodes());
    QStringList expected;
    for (const QString &code : sampleCodes())
        expected << QStringLiteral("CODE-128 ") + code;
    QCOMPARE(read, expected);
}

void TstTagBarcodes::pdfPagesReadBackInOrder()
{
    QList<TagProduct> tags = Catalogue(m_db->db()).tagProducts(catalogueIds(m_db->db()));
    QCOMPARE(tags.size(), 10);
    tags = tags.mid(0, 3);
    // Copies of 2, 0 and 1 should give three pages: 6901001 twice, nothing for the second product,
    // and 6901003 once.
    tags[0].copies = 2;
    tags[1].copies = 0;
    tags[2].copies = 1;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tags.pdf"));
    TagPrinter::printToPdf(TagPrinter::layOut(QStringLiteral("本店"), tags, TagSize::Mm50x30), pdf);

    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                   dir.filePath(QStringLiteral("page")) });
    // waitForFinished also returns false when pdftoppm cannot be started, so a missing tool fails
    // here.
    QVERIFY(raster.waitForFinished(60000));
    QCOMPARE(raster.exitCode(), 0);
    const QStringList pages =
            QDir(dir.path()).entryList({ QStringLiteral("page*.png") }, QDir::Files, QDir::Name);
    QStringList read;
    for (const QString &page : pages) {
        const QImage picture(dir.filePath(page));
        // A page is the label, 50 × 30 mm, as near as whole PDF points come.
        QVERIFY2(qAbs(picture.width() * 25.4 / 300 - 50) < 0.5, qPrintable(page));
        // At 300 dpi, 50 mm is about 590.6 pixels; the check allows 0.5 mm either way.
        QVERIFY2(qAbs(picture.height() * 25.4 / 300 - 30) < 0.5, qPrintable(page));
        // Joining means a page with zero or several symbols cannot equal a single expected
        // reading.
        read << decode(picture).join(QLatin1Char('|'));
    }
    QCOMPARE(read,
             (QStringList { QStringLiteral("CODE-128 6901001"), QStringLiteral("CODE-128 6901001"),
                            QStringLiteral("CODE-128 6901003") }));
}

QTEST_MAIN(TstTagBarcodes)
#include "tst_tag_barcodes.moc"
