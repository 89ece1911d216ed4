#pragma once

#include "sales/ReceiptRequest.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vxr {

class Database;
struct ShopSettings;

// One text of the receipt. y is the top of the line, in dots of a 203 dpi
// thermal head (8 dots per mm); every text starts at x = 0.
struct ReceiptLine
{
    int y = 0;
    QString fontFamily;
    int pointSize = 9;
    bool bold = false;
    QString text;

    bool operator==(const ReceiptLine &) const = default;
};

// The receipt of one posted sale as lines at fixed positions, the same for the
// 58 mm and the 80 mm roll except for the support line.
class ReceiptLayout
{
public:
    static constexpr int DotsPerMm = 8;
    static constexpr int LineStep = 30;

    static inline const QString KaiFont = QStringLiteral("楷体");
    static inline const QString NarrowFont = QStringLiteral("Arial Narrow");
    // The time is printed in one fixed form, whatever the locale.
    static inline const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    // Reads the sale's lines, its points and the member's points after the sale.
    // Throws DbError when a query fails.
    static ReceiptLayout build(const Database &db, const ShopSettings &settings,
                               const ReceiptRequest &request, const QDateTime &printedAt);

    const QList<ReceiptLine> &lines() const { return m_lines; }
    bool wide() const { return m_wide; }
    int paperWidthMm() const { return m_wide ? 80 : 58; }
    // What the head reaches on that roll: 48 mm of 58, 72 mm of 80, in dots.
    int printableWidth() const { return (m_wide ? 72 : 48) * DotsPerMm; }
    // From the top of the first line to the bottom of the feed line, in dots.
    int height() const;

private:
    QList<ReceiptLine> m_lines;
    bool m_wide = false;
};

} // namespace vxr
