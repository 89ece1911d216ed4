#pragma once

#include "data/Money.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace vxr {

// The hang-tag labels the shop's tag printer takes.
enum class TagSize { Mm40x30, Mm50x30, Mm60x40 };

// What one tag shows of a product, and how many of it to print.
struct TagProduct
{
    QString code; // printed as a Code 128 barcode with the code under it
    QString name;
    Money price; // the retail price
    QString brand, size, colour; // each optional
    int copies = 1;
};

// One text of a tag, centred in its box.
struct TagText
{
    QString text;
    QRectF box; // millimetres from the tag's top left corner
    double pointSize = 0;
    bool bold = false;
};

// Where everything goes on one tag, in millimetres, for any device: the texts,
// and the barcode's bars, whose module width is a whole number of dots of an
// 8 dots/mm (203 dpi) head, so a thermal printer prints every bar alike.
class TagLayout
{
public:
    static constexpr double DotMm = 0.125;
    // Plain space a scanner needs at either side of the bars, in modules.
    static constexpr int QuietModules = 10;
    static inline const QString Font = QStringLiteral("Noto Sans CJK SC");

    // Raises Refusal when the code cannot be a Code 128 barcode (empty, not
    // Latin-1) or is too long for the tag even at one dot a module.
    static TagLayout build(const QString &shopName, const TagProduct &product, TagSize size);

    static QSizeF paperMm(TagSize size);
    static QString sizeName(TagSize size);
    static QList<TagSize> sizes();

    QSizeF paper() const { return m_paper; }
    const QList<TagText> &texts() const { return m_texts; }
    const QList<QRectF> &bars() const { return m_bars; }
    // The barcode's width in modules (without the quiet zones) and one module's width.
    int modules() const { return m_modules; }
    double moduleMm() const { return m_moduleMm; }

private:
    QSizeF m_paper;
    QList<TagText> m_texts;
    QList<QRectF> m_bars;
    int m_modules = 0;
    double m_moduleMm = 0;
};

// A Code 128 symbol as zint encodes it: the bars as (first module, width in
// modules) and the whole width in modules.
struct Code128
{
    struct Bar
    {
        int start, width;
    };
    QList<Bar> bars;
    int modules = 0;

    // Raises Refusal with the encoder's reason when the text cannot be encoded.
    static Code128 encode(const QString &text);
};

} // namespace vxr
