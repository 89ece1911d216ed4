// The receipt on paper: a PDF of the right size with the receipt's text in the
// shop's fonts, and errors when there is nothing to print on.

#include "MessageRecorder.h"
#include "ReceiptExample.h"
#include "data/AppContext.h"
#include "data/Clock.h"
#include "data/LoginContext.h"
#include "till/ReceiptLayout.h"
#include "till/ui/ReceiptPrinter.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vxr;
using namespace vxr::test;

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
                .arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReceiptPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pdfHoldsOnePageOfTheReceipt_data();
    void pdfHoldsOnePageOfTheReceipt();
    void shopFontNamesResolve();
    void charactersNoFontHasPrintReadably();
    void unwritableOutputRaises();
    void noDefaultPrinterRaises();
};

void TestReceiptPrint::pdfHoldsOnePageOfTheReceipt_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<double>("widthPoints");
    QTest::newRow("58 mm") << false << 58 / 25.4 * 72;
    QTest::newRow("80 mm") << true << 80 / 25.4 * 72;
}

void TestReceiptPrint::pdfHoldsOnePageOfTheReceipt()
{
    QFETCH(bool, wide);
    QFETCH(double, widthPoints);
    TestDatabase t;
    addExampleSale(t);
    ReceiptRequest request = exampleRequest();
    request.wide = wide;
    const ReceiptLayout layout =
            ReceiptLayout::build(t.db(), exampleSettings(), request, exampleTime());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));

    ReceiptPrinter().printToPdf(layout, pdf);

    // One page as wide as the roll and as long as the receipt (938 dots at 8 per mm).
    const QString info = run(QStringLiteral("pdfinfo"), { pdf });
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
    const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                    .match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY(qAbs(size.captured(1).toDouble() - widthPoints) < 1);
    QVERIFY(qAbs(size.captured(2).toDouble() - 938 / 8.0 / 25.4 * 72) < 1);

    const QString text = run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    for (const QString &part :
         { QStringLiteral("本店"), QStringLiteral("流水号：200800000057"),
           QStringLiteral("收银员：001"), QStringLiteral("牛仔裤"), QStringLiteral("RMB 316.00"),
           QStringLiteral("129"), QStringLiteral("谢谢惠顾"),
           QStringLiteral("2026-03-08 14:05:09") })
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing in:\n") + text));

    // The Windows font names reach the Kai font and the narrow Latin font.
    const QString fonts = run(QStringLiteral("pdffonts"), { pdf });
    QVERIFY2(fonts.contains(QStringLiteral("UKai")), qPrintable(fonts));
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSansNarrow")), qPrintable(fonts));

    // At the head's 203 dpi no ink lies beyond what the head reaches on this roll.
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("203"),
          QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page")) });
    const QImage page(dir.filePath(QStringLiteral("page.pgm")));
    QVERIFY(!page.isNull());
    int rightmostInk = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - 1; x > rightmostInk; --x)
            if (qGray(page.pixel(x, y)) < 128)
                rightmostInk = x;
    QVERIFY(rightmostInk > 0);
    QVERIFY2(rightmostInk < layout.printableWidth(), qPrintable(QString::number(rightmostInk)));
}

void TestReceiptPrint::shopFontNamesResolve()
{
    const ReceiptPrinter printer;
    QCOMPARE(QFontInfo(QFont(ReceiptLayout::KaiFont)).family(), QStringLiteral("AR PL UKai CN"));
    QCOMPARE(QFontInfo(QFont(ReceiptLayout::NarrowFont)).family(),
             QStringLiteral("Liberation Sans Narrow"));
}

// Chinese in the narrow font comes from the CJK font; a character no font has
// (an unassigned code point, a private-use one) prints as "?", not as a box.
void TestReceiptPrint::charactersNoFontHasPrintReadably()
{
    const ReceiptPrinter printer;
    const QFont narrow(ReceiptLayout::NarrowFont);
    QCOMPARE(ReceiptPrinter::readable(QStringLiteral("纯棉T恤 ×2 (改短)"), narrow),
             QStringLiteral("纯棉T恤 ×2 (改短)"));
    QCOMPARE(ReceiptPrinter::readable(QStringLiteral("衬衫\u0378 \U0010FFFD码"), narrow),
             QStringLiteral("衬衫? ?码"));
}

void TestReceiptPrint::unwritableOutputRaises()
{
    TestDatabase t;
    addExampleSale(t);
    const ReceiptLayout layout =
            ReceiptLayout::build(t.db(), exampleSettings(), exampleRequest(), exampleTime());
    QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            ReceiptPrinter().printToPdf(layout, QStringLiteral("/nonexistent/dir/r.pdf")));
}

void TestReceiptPrint::noDefaultPrinterRaises()
{
    TestDatabase t;
    addExampleSale(t);
    ShopSettings settings = exampleSettings();
    LoginContext login;
    MessageRecorder messages;
    FixedClock clock(exampleTime());
    AppContext ctx { t.db(), settings, login, messages, clock };

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, print58(ctx, exampleRequest()));
    QVERIFY(messages.shown().isEmpty());
}

int main(int argc, char **argv)
{
    // Never reach a real printer: the test's CUPS server does not exist.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QApplication app(argc, argv);
    TestReceiptPrint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_receipt_print.moc"
