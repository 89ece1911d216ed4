/*
 * Draws the label's figure in the largest step of its own font that fits the width: fittingFont
 * works out the size, and paintEvent paints the text itself in that font, in place of QLabel's own
 * painting.
 */
#include "FigureLabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace vxr {

namespace {

constexpr qreal kSmallestPointSize = 6;

} // namespace

QFont FigureLabel::fittingFont() const
{
    QFont fitting = font();
    // The margin counts on both sides, matching the rectangle paintEvent draws into.
    const int room = contentsRect().width() - 2 * margin();
    // Shrinks one point at a time and stops once the text fits or the size is no longer above 6
    // points; a figure still too wide then is drawn at that last size.
    while (fitting.pointSizeF() > kSmallestPointSize
           && QFontMetrics(fitting).horizontalAdvance(text()) > room)
        fitting.setPointSizeF(fitting.pointSizeF() - 1);
    return fitting;
}

void FigureLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(fittingFont());
    // The pen follows the label's palette and foreground role, as QLabel's own painting would.
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                     int(alignment()), text());
}

} // namespace vxr
