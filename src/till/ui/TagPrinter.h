#pragma once

#include "till/TagLayout.h"

#include <QImage>
#include <QList>
#include <QString>

class QPainter;
class QPrinter;

namespace vxr {

// One product's tag and how many of it.
struct TagRun
{
    TagLayout tag;
    int copies = 1;
};

// Draws hang tags: one label a page on the tag printer (or the default printer),
// into a PDF, or as a picture for the preview. Every failure throws
// std::runtime_error.
class TagPrinter final
{
public:
    // The tags of the products, laid out for the size; raises Refusal for a code
    // that cannot be a barcode on it.
    static QList<TagRun> layOut(const QString &shopName, const QList<TagProduct> &products,
                                TagSize size);

    // printerName empty: the default printer.
    static void print(const QList<TagRun> &runs, const QString &printerName);
    static void printToPdf(const QList<TagRun> &runs, const QString &path);
    // The tag on white at the resolution, as the printer puts it on the label.
    static QImage image(const TagLayout &tag, double dpi);

    // Draws the tag with its top left corner at the painter's origin, for a
    // device of that many dots per millimetre.
    static void paint(QPainter &painter, const TagLayout &tag, double dotsPerMm);

private:
    static void render(QPrinter &printer, const QList<TagRun> &runs);
};

} // namespace vxr
