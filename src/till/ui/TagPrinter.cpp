/*
 * Turns tag layouts into marks on a page or an image. layOut builds one layout per product that
 * has copies, and paint draws a layout's bars and texts, scaled from millimetres to device dots.
 * image prepares a white picture for paint, while print and printToPdf only choose the QPrinter;
 * render then sets the page to the label size and paints one label per page. Every failure is
 * raised as std::runtime_error through fail.
 */
#include "TagPrinter.h"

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
    // toStdString gives UTF-8, which QString::fromStdString in the dialog reads back unchanged.
    throw std::runtime_error(message.toStdString());
}

QRectF scaled(const QRectF &mm, double dotsPerMm)
{
    // Millimetres times dots per millimetre: x = 10 mm at 8 dots/mm starts at dot 80.
    return { mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm,
             mm.height() * dotsPerMm };
}

} // namespace

QList<TagRun> TagPrinter::layOut(const QString &shopName, const QList<TagProduct> &products,
                                 TagSize size)
{
    QList<TagRun> runs;
    for (const TagProduct &product : products) {
        // Products with zero or fewer copies get no run, and their layouts are never built, so
        // their codes cannot raise Refusal.
        if (product.copies > 0)
            runs.append({ TagLayout::build(shopName, product, size), product.copies });
    }
    return runs;
}

void TagPrinter::paint(QPainter &painter, const TagLayout &tag, double dotsPerMm)
{
    // Saved and restored so the caller's painter state is left as it was.
    painter.save();
    // Bars keep sharp edges; a smoothed edge is grey to a scanner.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &bar : tag.bars())
        painter.fillRect(scaled(bar, dotsPerMm), Qt::black);

    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    for (const TagText &text : tag.texts()) {
        QFont font(TagLayout::Font);
        font.setPointSizeF(text.pointSize);
        font.setBold(text.bold);
        painter.setFont(font);
        const QRectF box = scaled(text.box, dotsPerMm);
        // Measured for the painter's device, so the width is in the same dots as the scaled box.
        const QFontMetricsF metrics(font, painter.device());
        const double width = metrics.horizontalAdvance(text.text);
        // A long name is drawn condensed rather than cut off.
        if (width > box.width()) {
            painter.save();
            painter.translate(box.left(), 0);
            painter.scale(box.width() / width, 1);
            painter.drawText(QRectF(0, box.top(), width, box.height()), Qt::AlignCenter, text.text);
            painter.restore();
        } else {
            painter.drawText(box, Qt::AlignCenter, text.text);
        }
    }
    painter.restore();
}

QImage TagPrinter::image(const TagLayout &tag, double dpi)
{
    // 150 dpi / 25.4 gives about 5.91 dots a millimetre.
    const double dotsPerMm = dpi / 25.4;
    QImage picture(qRound(tag.paper().width() * dotsPerMm),
                   qRound(tag.paper().height() * dotsPerMm), QImage::Format_RGB32);
    // At 150 dpi this is 5906 dots a metre. Recording it on the image makes point-sized fonts come
    // out at their size on a label of that resolution.
    const int dotsPerMetre = qRound(dpi / 0.0254);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds uninitialised pixels, so it is filled with white before drawing.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(painter, tag, dotsPerMm);
    painter.end();
    return picture;
}

void TagPrinter::print(const QList<TagRun> &runs, const QString &printerName)
{
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        fail(printerName.isEmpty() ? QStringLiteral("没有默认打印机。")
                                   : QStringLiteral("找不到标签打印机：%1").arg(printerName));
    // HighResolution uses the printer's own resolution, which render reads back for the scale.
    QPrinter printer(info, QPrinter::HighResolution);
    render(printer, runs);
}

void TagPrinter::printToPdf(const QList<TagRun> &runs, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    render(printer, runs);
}

void TagPrinter::render(QPrinter &printer, const QList<TagRun> &runs)
{
    // With no runs there is no job at all, not even an empty page.
    if (runs.isEmpty())
        return;
    printer.setDocName(QStringLiteral("标签"));
    // The page size comes from the first run's tag and serves every page of the job. ExactMatch
    // asks for that size rather than the nearest standard one.
    const QSizeF paper = runs.first().tag.paper();
    // A full page with zero margins puts the painter's origin at the label's corner, where paint
    // expects it.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
            QPageSize(paper, QPageSize::Millimeter,
                      QStringLiteral("Tag %1x%2 mm").arg(paper.width()).arg(paper.height()),
                      QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    // Named in the error messages: the PDF path when there is one, otherwise the printer.
    const QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    QPainter painter;
    if (!painter.begin(&printer))
        fail(QStringLiteral("打印机不能开始打印：%1").arg(target));
    const double dotsPerMm = printer.resolution() / 25.4;
    bool first = true;
    for (const TagRun &run : runs) {
        for (int copy = 0; copy < run.copies; ++copy) {
            // A new page starts only before the second and later labels: runs of 2 and 1 copies
            // give 3 pages and 2 page breaks.
            if (!first && !printer.newPage())
                fail(QStringLiteral("打印机不能换页：%1").arg(target));
            first = false;
            paint(painter, run.tag, dotsPerMm);
        }
    }
    // Ending the painter sends the job; a failure there is reported like the others.
    if (!painter.end())
        fail(QStringLiteral("打印机不能完成打印：%1").arg(target));
}

} // namespace vxr
