#pragma once

#include "till/ReceiptRequest.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vxr {

class Database;
struct PostedSale;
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
// 58 mm and the 80 mm roll except for the support line. Other slips of the roll
// printer (the shift report, return slips) are laid out with the same parts.
class ReceiptLayout
{
public:
    ReceiptLayout() = default;
    explicit ReceiptLayout(bool wide) : m_wide(wide) { }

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
    // The same from a sale already read.
    static ReceiptLayout layoutOf(const PostedSale &sale, const ShopSettings &settings,
                                  const ReceiptRequest &request, const QDateTime &printedAt);

    // The parts every slip shares. A text line in the Kai font (the header's
    // font) or in the narrow font (everything below the header).
    void kai(int y, const QString &text, int pointSize = 9, bool bold = false);
    void narrow(int y, const QString &text);
    // Asterisks, the title in bold, asterisks; returns where the body starts.
    int header(const QString &title);
    // The time printed, the support line and the paper feed, from y on.
    void closing(int y, const QDateTime &printedAt);
    // The dashed rule between the items and the totals.
    static const QString DashedRule;

    // The same slip with lines put under the title (at the y of the second row
    // of asterisks) and everything from there on moved down to make room.
    ReceiptLayout markedUnderTitle(const QList<ReceiptLine> &mark) const;
    // A copy printed again: "重印" and the time of the reprint under the title,
    // everything else as the slip was.
    ReceiptLayout reprinted(const QDateTime &at) const;

    // What a receipt of a posted sale is printed from, read back from the
    // database: the cashier of the sale, the card it was paid with (the one
    // the member had then), the amount due; the cash line is the part not
    // paid from the card (what was handed over and the change are not kept).
    // Refuses a sale that does not exist.
    static ReceiptRequest requestOfSale(const Database &db, qint64 saleId, bool wide);
    static ReceiptRequest requestOf(const PostedSale &sale, bool wide);
    // The receipt of a posted sale printed again: built from requestOfSale,
    // timed at the sale as the original was, and marked as a reprint of now.
    static ReceiptLayout reprintOfSale(const Database &db, const ShopSettings &settings,
                                       qint64 saleId, bool wide, const QDateTime &now);
    // The newest sale the operator posted; 0 when there is none.
    static qint64 lastSaleOf(const Database &db, int adminId);

    // The column heading of the items.
    static const QString ColumnHeading;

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
