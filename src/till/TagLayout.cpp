/*
 * Lays out a price tag in millimetres. Fixed rows for each tag height hold the shop name, the
 * product name, brand/size/colour, the price and the code as text boxes. A Code 128 symbol made
 * with the zint library sits between the price and the code as bar rectangles. encode turns the
 * code into bar positions counted in whole modules. build then picks the widest module, in whole
 * printer dots, that fits the tag width together with the quiet zones, and centres the bars on the
 * paper.
 */
#include "TagLayout.h"

#include "data/Refusal.h"

#include <cmath>
#include <memory>
#include <zint.h>

namespace vxr {

namespace {

// The rows of a tag from the top: shop, product, brand/size/colour, price,
// bars, code. Tags of the same height share their rows.
struct Row
{
    // Positions and heights are in millimetres from the tag's top edge.
    double top, height, pointSize;
    bool bold;
};

struct Rows
{
    double margin;
    Row shop, name, extras, price;
    double barTop, barHeight;
    Row code;
};

const Rows kRows30 = { 2.0,
                       { 1.5, 3.5, 7, true },
                       { 5.0, 3.5, 7, false },
                       { 8.5, 3.0, 6, false },
                       { 11.5, 4.5, 11, true },
                       16.5,
                       8.5,
                       { 25.0, 3.0, 7, false } };

const Rows kRows40 = { 2.0,
                       { 2.0, 4.5, 9, true },
                       { 6.5, 4.5, 9, false },
                       { 11.0, 4.0, 8, false },
                       { 15.0, 6.0, 14, true },
                       21.5,
                       12.0,
                       { 33.5, 4.0, 9, false } };

// Only the 60×40 size gets its own rows; every other size uses kRows30.
const Rows &rowsOf(TagSize size)
{
    return size == TagSize::Mm60x40 ? kRows40 : kRows30;
}

// Lets unique_ptr free the zint symbol on every path out of encode, including each throw.
struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

Code128 Code128::encode(const QString &text)
{
    // Refused when the text is empty, or when it holds any character that does not survive a round
    // trip through Latin-1.
    if (text.isEmpty())
        throw Refusal(QStringLiteral("编码为空，不能打印条码！"));
    const QByteArray latin1 = text.toLatin1();
    if (QString::fromLatin1(latin1) != text)
        throw Refusal(QStringLiteral("编码“%1”含有条码不能表示的字符！").arg(text));
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw Refusal(QStringLiteral("条码库不能启动！"));
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE; // Latin-1 bytes as they are
    symbol->show_hrt = 0; // the code is printed by the tag's own text
    const int status = ZBarcode_Encode_and_Buffer_Vector(
            symbol.get(), reinterpret_cast<const unsigned char *>(latin1.constData()),
            int(latin1.size()), 0);
    // Statuses below ZINT_ERROR are warnings and pass. A symbol with no vector output or no width
    // is refused as well.
    if (status >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        throw Refusal(QStringLiteral("编码“%1”不能做成条码：%2")
                              .arg(text, QString::fromLatin1(symbol->errtxt)));
    // The vector output counts in its own units; its width over the symbol's
    // width in modules gives the units of one module.
    Code128 code;
    code.modules = symbol->width;
    // With a vector width of 200 for 100 modules, one module is 2 units, so a rectangle at x 20
    // with width 4 becomes a bar at module 10, 2 modules wide.
    const double unit = double(symbol->vector->width) / double(symbol->width);
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        code.bars.append({ int(std::lround(r->x / unit)), int(std::lround(r->width / unit)) });
    return code;
}

QSizeF TagLayout::paperMm(TagSize size)
{
    switch (size) {
    case TagSize::Mm40x30:
        return { 40, 30 };
    case TagSize::Mm50x30:
        return { 50, 30 };
    case TagSize::Mm60x40:
        return { 60, 40 };
    }
    // Returned for a value outside the three sizes.
    return { 40, 30 };
}

QString TagLayout::sizeName(TagSize size)
{
    const QSizeF paper = paperMm(size);
    return QStringLiteral("%1×%2 mm").arg(paper.width()).arg(paper.height());
}

QList<TagSize> TagLayout::sizes()
{
    return { TagSize::Mm40x30, TagSize::Mm50x30, TagSize::Mm60x40 };
}

// add trims each text and skips one that comes out empty. Every box spans the width between the
// margins at its row's top and height.
TagLayout TagLayout::build(const QString &shopName, const TagProduct &product, TagSize size)
{
    const Rows &rows = rowsOf(size);
    TagLayout tag;
    tag.m_paper = paperMm(size);
    const double width = tag.m_paper.width() - 2 * rows.margin;
    const auto add = [&](const QString &text, const Row &row) {
        const QString shown = text.trimmed();
        if (shown.isEmpty())
            return;
        tag.m_texts.append({ shown, QRectF(rows.margin, row.top, width, row.height), row.pointSize,
                             row.bold });
    };

    QStringList extras;
    // Blank parts are dropped, and the rest are joined by two blanks, so a tag without a size
    // shows only the brand and the colour.
    for (const QString &part : { product.brand, product.size, product.colour }) {
        if (!part.trimmed().isEmpty())
            extras << part.trimmed();
    }
    add(shopName, rows.shop);
    add(product.name, rows.name);
    add(extras.join(QStringLiteral("  ")), rows.extras);
    add(QStringLiteral("￥") + product.price.toFixed2(), rows.price);

    const Code128 code = Code128::encode(product.code.trimmed());
    // The widest module of whole dots that leaves the quiet zones on the tag.
    const int dots = int(std::floor(width / (code.modules + 2 * QuietModules) / DotMm));
    if (dots < 1)
        throw Refusal(QStringLiteral("编码“%1”太长，%2的标签放不下它的条码！")
                              .arg(product.code.trimmed(), sizeName(size)));
    tag.m_modules = code.modules;
    tag.m_moduleMm = dots * DotMm;
    // Centred on the whole paper width; because the width was chosen above, the quiet zones fit
    // inside the margins.
    const double left = (tag.m_paper.width() - code.modules * tag.m_moduleMm) / 2;
    for (const Code128::Bar &bar : code.bars)
        tag.m_bars.append(QRectF(left + bar.start * tag.m_moduleMm, rows.barTop,
                                 bar.width * tag.m_moduleMm, rows.barHeight));
    // The untrimmed code is passed, but add trims it, so the text matches what was encoded.
    add(product.code, rows.code);
    return tag;
}

} // namespace vxr
