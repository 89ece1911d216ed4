/*
 * Paints every picture of the program with QPainter into pixmaps at the size the caller asks for,
 * so the artwork scales with the window rather than being stretched. The three large pictures
 * share one palette and one hanger drawing, and the command icons are fixed 32-pixel drawings
 * picked by a switch over the glyph.
 */
#include "Pictures.h"

#include "data/Texts.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace vxr::pictures {

namespace {

// The three colours shared by all the pictures and icons; gold is the accent, navy and teal the
// ground.
const QColor Navy(18, 42, 92);
const QColor Teal(22, 128, 140);
const QColor Gold(236, 184, 64);

// A clothes hanger: the shop's mark, drawn in a box of the given width.
void drawHanger(QPainter &p, QPointF top, qreal width, const QColor &colour, qreal pen)
{
    // All proportions follow the width: with a width of 90 the hook's radius is 6.3, the neck ends
    // 19.8 below the top and the bar lies 45 below it, 90 wide.
    QPainterPath path;
    const qreal w = width;
    const qreal hookR = w * 0.07;
    path.moveTo(top.x() - hookR, top.y() + hookR);
    // Starts at the circle's left point and turns 270 degrees clockwise over the top, ending at
    // its bottom point, straight above the neck.
    path.arcTo(QRectF(top.x() - hookR, top.y(), 2 * hookR, 2 * hookR), 180, -270);
    path.lineTo(top.x(), top.y() + w * 0.22);
    path.lineTo(top.x() + w / 2, top.y() + w * 0.5);
    path.lineTo(top.x() - w / 2, top.y() + w * 0.5);
    path.closeSubpath();
    // Saving and restoring leaves the caller's pen and brush as they were.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

QFont uiFont(int pixelSize, bool bold)
{
    // A pixel size, not a point size, keeps the lettering in proportion to the picture whatever
    // the screen's resolution.
    QFont f;
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

} // namespace

QPixmap splash(QSize size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));

    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0, Navy);
    sky.setColorAt(1, Teal);
    // The gradient fills every pixel, so the pixmap needs no fill of its own first.
    p.fillRect(r, sky);

    // Soft rings in the corner, for depth.
    p.setPen(Qt::NoPen);
    // Five translucent discs share one centre with radii of 25, 40, 55, 70 and 85 percent of the
    // height; where they overlap the white adds up, brightest near the corner.
    for (int i = 0; i < 5; ++i) {
        QColor c = Qt::white;
        c.setAlphaF(0.05);
        p.setBrush(c);
        // For a 400-pixel-high splash the radii run 100, 160, 220, 280 and 340.
        const qreal rad = r.height() * (0.25 + 0.15 * i);
        p.drawEllipse(QPointF(r.width() * 0.9, r.height() * 0.15), rad, rad);
    }

    // The hanger sits at the top centre, 28 percent of the width wide, above the title band that
    // starts at 45 percent of the height.
    drawHanger(p, QPointF(r.width() / 2, r.height() * 0.12), r.width() * 0.28, Gold, 6);

    p.setPen(Qt::white);
    // The title's font is a tenth of the height, 40 pixels for a 400-pixel splash, inside a band
    // 15 percent high.
    p.setFont(uiFont(int(r.height() * 0.1), true));
    p.drawText(QRectF(0, r.height() * 0.45, r.width(), r.height() * 0.15), Qt::AlignCenter,
               texts::ProductTitle);
    p.setFont(uiFont(int(r.height() * 0.045), false));
    p.drawText(QRectF(0, r.height() * 0.62, r.width(), r.height() * 0.08), Qt::AlignCenter,
               QStringLiteral("会员 · 收银 · 积分 · 储值"));

    // A short gold rule across the middle 40 percent of the width separates the subtitle from the
    // footer line.
    p.setPen(QPen(Gold, 2));
    p.drawLine(QPointF(r.width() * 0.3, r.height() * 0.72),
               QPointF(r.width() * 0.7, r.height() * 0.72));

    QColor faint = Qt::white;
    // The footer is drawn in 75 percent opaque white, so it reads fainter than the title.
    faint.setAlphaF(0.75);
    p.setPen(faint);
    p.setFont(uiFont(int(r.height() * 0.035), false));
    p.drawText(QRectF(0, r.height() * 0.84, r.width(), r.height() * 0.08), Qt::AlignCenter,
               QStringLiteral("单机版  V1.0    正在启动……"));
    return pm;
}

QPixmap background(QSize size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));

    // A vertical wash, light at the top and darker at the bottom.
    QLinearGradient wash(r.topLeft(), r.bottomLeft());
    wash.setColorAt(0, QColor(236, 242, 250));
    wash.setColorAt(1, QColor(196, 214, 236));
    p.fillRect(r, wash);

    // A loose row of hangers along the top, like a clothes rail.
    QColor rail = Navy;
    // The rail and its hangers are navy at 12 percent opacity, so they stay a faint pattern behind
    // the tool bar.
    rail.setAlphaF(0.12);
    p.setPen(QPen(rail, 4));
    p.drawLine(QPointF(0, r.height() * 0.08), QPointF(r.width(), r.height() * 0.08));
    // Hangers stand every 140 pixels starting at 70: a 1024-pixel width gets seven, at 70 up to
    // 910, since 1050 is past the edge.
    const int step = 140;
    for (int x = step / 2; x < size.width(); x += step)
        drawHanger(p, QPointF(x, r.height() * 0.08 - 10), 90, rail, 3);

    QColor title = Navy;
    title.setAlphaF(0.22);
    p.setPen(title);
    // The title is 9 percent of the height but never below 24 pixels, so it stays readable on a
    // short window.
    p.setFont(uiFont(int(std::max<qreal>(24, r.height() * 0.09)), true));
    p.drawText(r.adjusted(0, r.height() * 0.3, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
               texts::ProductTitle);
    return pm;
}

QPixmap sidePanel(QSize size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Teal);
    g.setColorAt(1, Navy);
    p.fillRect(r, g);
    // The hanger takes 70 percent of the narrow panel's width, so it fills the upper part of the
    // upright strip.
    drawHanger(p, QPointF(r.width() / 2, r.height() * 0.18), r.width() * 0.7, Gold, 4);
    p.setPen(Qt::white);
    // Font size follows the width here, since the text has to fit across the narrow panel.
    p.setFont(uiFont(int(r.width() * 0.16), true));
    p.drawText(QRectF(0, r.height() * 0.62, r.width(), r.height() * 0.15), Qt::AlignCenter,
               QStringLiteral("Vexaro"));
    return pm;
}

// Every glyph is drawn on the same 32-pixel transparent square with the same starting navy
// round-capped pen and no brush; each case sets the brush it fills with, and only the card and the
// door change the pen.
QIcon commandIcon(Glyph glyph)
{
    const int s = 32;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Navy, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::CreateCard:
        // A member card with a plus.
        p.setBrush(Gold);
        // The card is filled gold; the plus is then drawn over its lower-right corner in a thicker
        // green pen.
        p.drawRoundedRect(QRectF(3, 8, 22, 16), 2, 2);
        p.drawLine(QPointF(6, 13), QPointF(16, 13));
        p.setPen(QPen(QColor(96, 180, 96), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(25, 18), QPointF(25, 29));
        p.drawLine(QPointF(19.5, 23.5), QPointF(30.5, 23.5));
        break;
    case Glyph::Query:
        // A magnifying glass.
        p.setBrush(QColor(200, 225, 245));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.setPen(QPen(Navy, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        break;
    case Glyph::Member:
        // A person.
        p.setBrush(Gold);
        p.drawEllipse(QPointF(16, 10), 6, 6);
        // Angles are in sixteenths of a degree: this chord is the upper half of an ellipse
        // reaching below the icon's bottom edge, so only the shoulders show.
        p.drawChord(QRectF(5, 18, 22, 20), 0, 180 * 16);
        break;
    case Glyph::TopUp:
        // A coin going onto a card.
        p.setBrush(QColor(200, 225, 245));
        p.drawRoundedRect(QRectF(3, 14, 26, 15), 2, 2);
        p.setBrush(Gold);
        p.drawEllipse(QPointF(16, 8), 6, 6);
        p.drawLine(QPointF(16, 5), QPointF(16, 11));
        break;
    case Glyph::Redeem:
        // A gift box.
        p.setBrush(Gold);
        p.drawRect(QRectF(5, 13, 22, 16));
        p.drawRect(QRectF(3, 9, 26, 5));
        p.drawLine(QPointF(16, 9), QPointF(16, 29));
        p.setBrush(Qt::NoBrush);
        // Two three-quarter arcs make the bow's loops above the lid.
        p.drawArc(QRectF(9, 3, 7, 7), 0, 270 * 16);
        p.drawArc(QRectF(16, 3, 7, 7), -90 * 16, 270 * 16);
        break;
    case Glyph::Products: {
        // A hanger.
        QPainterPath hook;
        hook.moveTo(16, 10);
        // The hook is open, so it is drawn before the gold brush is set and stays unfilled.
        hook.cubicTo(16, 4, 23, 5, 21, 9);
        p.drawPath(hook);
        p.setBrush(Gold);
        QPainterPath body;
        body.moveTo(16, 10);
        body.lineTo(29, 24);
        body.lineTo(3, 24);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case Glyph::Statistics:
        // Bars.
        p.setBrush(QColor(96, 180, 96));
        p.drawRect(QRectF(4, 18, 6, 11));
        p.setBrush(Gold);
        p.drawRect(QRectF(13, 10, 6, 19));
        p.setBrush(QColor(200, 225, 245));
        p.drawRect(QRectF(22, 4, 6, 25));
        break;
    case Glyph::Settings: {
        // A gear.
        p.setBrush(Gold);
        // Eight teeth at 45-degree steps run from radius 9 to 13; the body disc drawn next has
        // radius 9, so each tooth starts at its rim.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 9 * std::cos(a), 16 + 9 * std::sin(a)),
                       QPointF(16 + 13 * std::cos(a), 16 + 13 * std::sin(a)));
        }
        p.drawEllipse(QPointF(16, 16), 9, 9);
        p.setBrush(Qt::white);
        // A white hub over the gold body reads as the gear's hole.
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
        break;
    }
    case Glyph::Consume:
        // A shopping bag.
        p.setBrush(Gold);
        p.drawRoundedRect(QRectF(5, 11, 22, 18), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(10, 4, 12, 14), 0, 180 * 16);
        break;
    case Glyph::Password: {
        // A key.
        p.setBrush(Gold);
        p.drawEllipse(QPointF(10, 16), 6, 6);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(16, 16), QPointF(29, 16));
        p.drawLine(QPointF(25, 16), QPointF(25, 21));
        p.drawLine(QPointF(29, 16), QPointF(29, 21));
        break;
    }
    case Glyph::Lock:
        // The open arc is the shackle; its two short legs reach down to the body drawn below them.
        p.drawArc(QRectF(9, 4, 14, 16), 0, 180 * 16);
        p.drawLine(QPointF(9, 12), QPointF(9, 15));
        p.drawLine(QPointF(23, 12), QPointF(23, 15));
        p.setBrush(Gold);
        p.drawRoundedRect(QRectF(6, 15, 20, 14), 2, 2);
        p.drawLine(QPointF(16, 20), QPointF(16, 24));
        break;
    case Glyph::Publish:
        // A globe.
        p.setBrush(QColor(200, 225, 245));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setBrush(Qt::NoBrush);
        // A narrow ellipse inside the circle and one horizontal line make the globe's meridian and
        // equator.
        p.drawEllipse(QRectF(11, 4, 10, 24));
        p.drawLine(QPointF(4, 16), QPointF(28, 16));
        break;
    case Glyph::Upgrade: {
        QPainterPath arrow;
        arrow.moveTo(16, 3);
        arrow.lineTo(28, 16);
        arrow.lineTo(21, 16);
        arrow.lineTo(21, 29);
        arrow.lineTo(11, 29);
        arrow.lineTo(11, 16);
        arrow.lineTo(4, 16);
        arrow.closeSubpath();
        p.setBrush(QColor(96, 180, 96));
        p.drawPath(arrow);
        break;
    }
    case Glyph::About:
        p.setBrush(QColor(200, 225, 245));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setBrush(Navy);
        // A dot over a short stroke forms the information sign inside the circle.
        p.drawEllipse(QPointF(16, 10), 1.8, 1.8);
        p.drawLine(QPointF(16, 15), QPointF(16, 24));
        break;
    case Glyph::Exit:
        // A door with an arrow leaving it.
        p.drawRect(QRectF(5, 4, 14, 24));
        p.setBrush(Gold);
        p.drawEllipse(QPointF(16, 17), 1.5, 1.5);
        p.setBrush(Qt::NoBrush);
        // Only the arrow is red; the door's frame and knob keep the navy pen.
        p.setPen(QPen(QColor(200, 60, 50), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(17, 16), QPointF(29, 16));
        p.drawLine(QPointF(25, 12), QPointF(29, 16));
        p.drawLine(QPointF(25, 20), QPointF(29, 16));
        break;
    }
    // Painting is ended before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

} // namespace vxr::pictures
