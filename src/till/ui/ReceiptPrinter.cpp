#include "ReceiptPrinter.h"

#include "data/AppContext.h"
#include "data/Clock.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace vxr {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The shop's font names are Windows names; on Linux they are met by the Kai
// style CJK font and the metric twin of Arial Narrow.
void registerFontSubstitutions()
{
    static const bool registered = [] {
        QFont::insertSubstitution(ReceiptLayout::KaiFont, QStringLiteral("AR PL UKai CN"));
        QFont::insertSubstitution(ReceiptLayout::NarrowFont,
                                  QStringLiteral("Liberation Sans Narrow"));
        return true;
    }();
    Q_UNUSED(registered);
}

// Control characters (the feed line's carriage return) move a line printer's
// paper; on a page the height of the receipt does that.
QString printable(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() < 0x20; });
    return text;
}

} // namespace

ReceiptPrinter::ReceiptPrinter()
{
    registerFontSubstitutions();
}

void ReceiptPrinter::print(const ReceiptLayout &layout) const
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        fail(QStringLiteral("没有默认打印机。"));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("小票"));
    render(printer, layout);
}

void ReceiptPrinter::printToPdf(const ReceiptLayout &layout, const QString &path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(QStringLiteral("小票"));
    render(printer, layout);
}

QString ReceiptPrinter::readable(const QString &text, const QFont &font)
{
    // The font's fallbacks count: the narrow font draws Chinese from the CJK font.
    const QFontMetricsF metrics(font);
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t ucs4 =
                pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const qsizetype units = pair ? 2 : 1;
        if (QChar::isSpace(ucs4) || metrics.inFontUcs4(ucs4))
            shown += text.mid(i, units);
        else
            shown += QLatin1Char('?');
        i += units;
    }
    return shown;
}

void ReceiptPrinter::render(QPrinter &printer, const ReceiptLayout &layout) const
{
    const double dotsPerMm = ReceiptLayout::DotsPerMm;
    const QPageSize paper(
            QSizeF(layout.paperWidthMm(), layout.height() / dotsPerMm), QPageSize::Millimeter,
            QStringLiteral("Receipt %1 mm").arg(layout.paperWidthMm()), QPageSize::ExactMatch);
    // A roll printer's driver may keep margins it cannot print on; the drawing
    // then starts at its printable edge, which is what the shop expects.
    printer.setFullPage(false);
    printer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    const QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QPainter painter;
    if (!painter.begin(&printer))
        fail(QStringLiteral("打印机不能开始打印：%1").arg(target));
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    painter.scale(dpiX / LayoutDpi, dpiY / LayoutDpi);
    const double reach =
            qMin<double>(layout.printableWidth(),
                         printer.pageRect(QPrinter::DevicePixel).width() * LayoutDpi / dpiX);

    for (const ReceiptLine &line : layout.lines()) {
        if (printable(line.text).isEmpty())
            continue;
        QFont font(line.fontFamily);
        // Point sizes are resolved at the device's resolution and then scaled
        // again by the painter: divide the scale back out.
        font.setPointSizeF(line.pointSize * LayoutDpi / dpiY);
        font.setBold(line.bold);
        const QString text = readable(printable(line.text), font);
        painter.setFont(font);
        // y is the top of the line, as on the till's printer: the baseline sits
        // one ascent of the named font below it, so mixed scripts share it.
        const QFontMetricsF metrics(font, &printer);
        const QPointF baseline(0, line.y + metrics.ascent());
        // The rules of the 58 mm roll are wider than its head reaches: a line
        // that would be cut off is drawn condensed instead.
        const double width = metrics.horizontalAdvance(text);
        if (width > reach) {
            painter.save();
            painter.scale(reach / width, 1);
            painter.drawText(baseline, text);
            painter.restore();
        } else {
            painter.drawText(baseline, text);
        }
    }
    if (!painter.end())
        fail(QStringLiteral("打印机不能完成打印：%1").arg(target));
}

namespace {

void printOn(const AppContext &ctx, ReceiptRequest request, bool wide)
{
    request.wide = wide;
    const ReceiptLayout layout =
            ReceiptLayout::build(ctx.db, ctx.settings, request, ctx.clock.now());
    ReceiptPrinter().print(layout);
}

} // namespace

void print58(const AppContext &ctx, const ReceiptRequest &request)
{
    printOn(ctx, request, false);
}

void print80(const AppContext &ctx, const ReceiptRequest &request)
{
    printOn(ctx, request, true);
}

void printReceipt(const AppContext &ctx, const ReceiptRequest &request)
{
    if (request.wide)
        print80(ctx, request);
    else
        print58(ctx, request);
}

RawSender receiptPrinterQueue()
{
    return [](const QByteArray &bytes) {
        // Looked up at each use: the default printer may change while the till runs.
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        LpRawSender(printer.isNull() ? QString() : printer.printerName())(bytes);
    };
}

} // namespace vxr
