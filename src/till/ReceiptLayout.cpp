/*
 * Lays out a sale's receipt as text lines at fixed vertical positions in printer dots, usually one
 * LineStep apart, for a printer to render later. layoutOf works down the slip: header returns
 * where the body starts, each block appends its lines and moves y on, and closing adds the time,
 * the support line and the feed line. height reads the last line appended, so lines go in from top
 * to bottom. A reprint reuses layoutOf and then markedUnderTitle, which moves every line from the
 * second asterisk row down to make room for the mark. requestOf rebuilds a ReceiptRequest from a
 * stored sale, so a reprint needs nothing from the payment dialog.
 */
#include "ReceiptLayout.h"

#include "data/Database.h"
#include "data/NumberText.h"
#include "data/Query.h"
#include "data/Refusal.h"
#include "data/ShopSettings.h"
#include "data/Texts.h"
#include "till/SaleRecords.h"

#include <algorithm>

namespace vxr {

namespace {

// Opens the header and closes it again; markedUnderTitle finds the closing row by this exact text
// at a y above 0.
const QString Asterisks = QString(32, QLatin1Char('*'));
const QString SaleRule = QStringLiteral("- - - - - - - - - - -  销   售  - - - - - - - - - - - -");
// Only the support line differs between the two rolls; closing takes SupportLine80 when the layout
// is wide.
const QString SupportLine58 = QStringLiteral("Vexaro会员管理软件提供技术支持");
const QString SupportLine80 = QStringLiteral("技术支持:Vexaro会员管理软件 ");
// The blanks and the full stop give the feed line something to print; the
// carriage return is what tells a line printer to advance.
const QString FeedLine = QString(14, QLatin1Char(' ')) + QStringLiteral(".\r");

QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

// Where the second row of asterisks of the header sits.
constexpr int kHeaderRule = 68;

} // namespace

const QString ReceiptLayout::ColumnHeading =
        QStringLiteral("编码/名称      数量    单  价    金  额");

const QString ReceiptLayout::DashedRule =
        QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");

// The gap fills the row out to width in codePageLength units, but is never less than two blanks.
// With width 40, a caption measuring 10 and a value measuring 6, the gap is 24. When caption and
// value together measure 45, the gap is 2 and the row runs past width.
QString ReceiptLayout::row(const QString &caption, const QString &value, int width)
{
    const int gap = qMax(2, width - codePageLength(caption) - codePageLength(value));
    return caption + blanks(gap) + value;
}

// Lines keep the order they are appended in; height takes the last one, so each slip appends from
// the top down.
void ReceiptLayout::kai(int y, const QString &text, int pointSize, bool bold)
{
    m_lines.append({ y, KaiFont, pointSize, bold, text });
}

void ReceiptLayout::narrow(int y, const QString &text)
{
    m_lines.append({ y, NarrowFont, 9, false, text });
}

// Splits text into lines whose codePageLength total stays within columns, measuring one character
// at a time. With columns 5 and characters measuring 2 each, two characters fill 4, and the third
// would make 6, so it starts the next line.
QStringList ReceiptLayout::wrapped(const QString &text, int columns)
{
    QStringList lines;
    QString line;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and moved as one character, so it is never split across two
        // lines.
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        const int width = codePageLength(character);
        // A break needs a non-empty line, so a character wider than columns on its own still gets
        // a line of its own rather than looping.
        if (used + width > columns && !line.isEmpty()) {
            lines << line;
            line.clear();
            used = 0;
        }
        line += character;
        used += width;
        i += units;
    }
    // Empty text still yields one empty line, so a caller's y still moves on by one step.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// Returns the y just below the last line printed, one LineStep per wrapped line.
int ReceiptLayout::narrowWrapped(int y, const QString &text)
{
    for (const QString &line : wrapped(text, narrowColumns())) {
        narrow(y, line);
        y += LineStep;
    }
    return y;
}

// The title's lines start at 30, one LineStep apart, and the second asterisk row drops one
// LineStep for each extra title line. A title of three lines puts that row at 68 + 2 × 30 = 128
// and the body at 158.
int ReceiptLayout::header(const QString &title)
{
    kai(0, Asterisks);
    const QStringList lines = wrapped(title, titleColumns());
    for (int i = 0; i < lines.size(); ++i)
        kai(30 + i * LineStep, lines[i], 12, true);
    const int rule = kHeaderRule + int(lines.size() - 1) * LineStep;
    kai(rule, Asterisks);
    return rule + LineStep;
}

// The feed line sits 300 dots below the support line; because height ends one LineStep under the
// last line, that stretch of paper counts toward the slip's height.
void ReceiptLayout::closing(int y, const QDateTime &printedAt)
{
    narrow(y, QStringLiteral("时间：") + printedAt.toString(TimeFormat));
    narrow(y + 30, m_wide ? SupportLine80 : SupportLine58);
    narrow(y + 330, FeedLine);
}

// Builds a new layout, so this slip is left as it was. Each mark line takes one LineStep at the
// second asterisk row's old y. With one mark line and the row at 68, the mark goes to 68 and the
// row and everything below it move down 30.
ReceiptLayout ReceiptLayout::markedUnderTitle(const QList<ReceiptLine> &mark) const
{
    ReceiptLayout marked(m_wide);
    const int room = int(mark.size()) * LineStep;
    // The second row of asterisks: lower when the title took more than a line.
    int rule = kHeaderRule;
    for (const ReceiptLine &line : m_lines) {
        // The first asterisk row sits at y 0 and is skipped; the first asterisk line below it is
        // the closing row of the header.
        if (line.y > 0 && line.text == Asterisks) {
            rule = line.y;
            break;
        }
    }
    for (ReceiptLine line : m_lines) {
        if (line.y >= rule)
            line.y += room;
        marked.m_lines.append(line);
    }
    int y = rule;
    for (ReceiptLine line : mark) {
        line.y = y;
        y += LineStep;
        marked.m_lines.append(line);
    }
    // Puts the mark lines among the others by y. The sort is stable, so lines with the same y keep
    // their order, and the feed line stays last for height.
    std::stable_sort(marked.m_lines.begin(), marked.m_lines.end(),
                     [](const ReceiptLine &a, const ReceiptLine &b) { return a.y < b.y; });
    return marked;
}

ReceiptLayout ReceiptLayout::reprinted(const QDateTime &at) const
{
    return markedUnderTitle(
            { { 0, NarrowFont, 9, true, QStringLiteral("重印  ") + at.toString(TimeFormat) } });
}

ReceiptRequest ReceiptLayout::requestOfSale(const Database &db, qint64 saleId, bool wide)
{
    return requestOf(SaleRecords(db).read(saleId), wide);
}

ReceiptRequest ReceiptLayout::requestOf(const PostedSale &sale, bool wide)
{
    // Refusal when no S_Sale row was read; lines alone are not enough for a receipt.
    if (!sale.found)
        throw Refusal(texts::SaleNotFound);
    ReceiptRequest request;
    request.saleId = sale.saleId;
    request.cashierId = sale.adminId;
    // The card the sale was paid with, as its ledger row keeps it.
    request.memberCard = !sale.cardPaidWith.isEmpty() ? sale.cardPaidWith
            : sale.member                             ? sale.member->card
                                                      : QString();
    request.amountDueText = sale.amount.toFixed2();
    request.wide = wide;
    request.cash = sale.cashPaid();
    return request;
}

ReceiptLayout ReceiptLayout::reprintOfSale(const Database &db, const ShopSettings &settings,
                                           qint64 saleId, bool wide, const QDateTime &now)
{
    // The sale is read once here and used both for the request and for the layout.
    const PostedSale sale = SaleRecords(db).read(saleId);
    const ReceiptRequest request = requestOf(sale, wide);
    // The slip prints the sale's time, as the original did; the time of the reprint only appears
    // in the mark. A sale with an invalid date falls back to now.
    const QDateTime soldAt = sale.soldAt.isValid() ? sale.soldAt : now;
    return layoutOf(sale, settings, request, soldAt).reprinted(now);
}

qint64 ReceiptLayout::lastSaleOf(const Database &db, int adminId)
{
    Query q(db, QStringLiteral("select MAX(SaleID) as n from S_Sale where AdminID = :admin"));
    q.bind(QStringLiteral(":admin"), adminId).exec();
    // 0 when the query yields no row.
    return q.next() ? q.integer(QStringLiteral("n")) : 0;
}

ReceiptLayout ReceiptLayout::build(const Database &db, const ShopSettings &settings,
                                   const ReceiptRequest &request, const QDateTime &printedAt)
{
    return layoutOf(SaleRecords(db).read(request.saleId), settings, request, printedAt);
}

ReceiptLayout ReceiptLayout::layoutOf(const PostedSale &sale, const ShopSettings &settings,
                                      const ReceiptRequest &request, const QDateTime &printedAt)
{
    ReceiptLayout layout(request.wide);
    auto narrow = [&layout](int y, const QString &text) { layout.narrow(y, text); };

    const int top = layout.header(settings.Biaoti);
    // The body starts under the header at top: the serial line, the card and cashier line, the
    // sale rule and the column heading take four steps of 30, so the items start at top + 120.
    narrow(top, QStringLiteral("流水号：2008") + add0(8, request.saleId));
    narrow(top + 30,
           QStringLiteral("会员卡：") + request.memberCard + blanks(8) + QStringLiteral("收银员：")
                   + add0(3, request.cashierId));
    narrow(top + 60, SaleRule);
    narrow(top + 90, ColumnHeading);

    int y = top + 120;
    // Each item is its name (with any memo in brackets) wrapped over as many lines as it needs,
    // then one figures line. The line amount is salePrice times quantity, worked out here: 12.50
    // times 3 prints 37.50.
    for (const SaleLine &line : sale.lines) {
        QString name = line.name;
        if (!line.memo.isEmpty())
            name += QStringLiteral("  (") + line.memo + QLatin1Char(')');
        // A long name or memo goes on over as many lines as it needs, as the
        // title and the footers do; the figures follow it.
        y = layout.narrowWrapped(y, name);
        narrow(y,
               line.itemCode + blanks(7) + addKongge(5, QString::number(line.quantity)) + blanks(4)
                       + addKongge(12, line.salePrice.toGeneralText()) + blanks(5)
                       + addKongge(12, line.salePrice.times(line.quantity).toGeneralText()));
        y += LineStep;
    }

    const int a = y;
    narrow(a, DashedRule);
    // The amount due is the text kept in the request; cash and change come from the request too. A
    // rebuilt request carries the cash tenders and no change.
    narrow(a + 30,
           QStringLiteral("总价格")
                   + addKongge(50, QStringLiteral("RMB ") + request.amountDueText));
    narrow(a + 60, QStringLiteral("现金") + addKongge(49, request.cash.toGeneralText()));
    narrow(a + 90, QStringLiteral("找零") + addKongge(55, request.change.toGeneralText()));

    y = a + 120;
    // The sale's own points need the S_Sale row; the running total needs the member's row. The
    // total's double step leaves one blank line under it.
    if (sale.found) {
        narrow(y, QStringLiteral("积分") + addKongge(53, sale.points.toGeneralText()));
        y += LineStep;
    }
    if (sale.member) {
        // The points the sale left, as its ledger row keeps them: a copy printed
        // after a return or a redemption still says what the original said.
        // A sale from before the ledger has no row: the points as they are now.
        const Money points = sale.pointsAfter.value_or(sale.member->points);
        narrow(y, QStringLiteral("总积分") + addKongge(50, points.toGeneralText()));
        y += 2 * LineStep;
    }

    // Under the lines above, when more than cash paid: each tender with its
    // amount, and what a member's card holds after paying. A sale paid in cash
    // alone has its cash line above.
    const bool notCashAlone =
            std::any_of(sale.tenders.cbegin(), sale.tenders.cend(),
                        [](const TenderAmount &t) { return t.tender.kind != TenderKind::Cash; });
    if (notCashAlone) {
        for (const TenderAmount &t : sale.tenders) {
            const QString caption = t.reference.isEmpty()
                    ? t.tender.name
                    : t.tender.name + QStringLiteral("（") + t.reference + QStringLiteral("）");
            narrow(y, row(caption, t.amount.toGeneralText(), RowWidth));
            y += LineStep;
        }
        // The balance line needs both a card payment above zero and a stored value kept on the
        // ledger row.
        if (sale.cardPaid > Money() && sale.storedValueAfter) {
            narrow(y,
                   row(QStringLiteral("储值卡余额"), sale.storedValueAfter->toGeneralText(),
                       RowWidth));
            y += LineStep;
        }
        y += LineStep;
    }

    for (const QString *footer : { &settings.piaowei1, &settings.piaowei2, &settings.piaowei3,
                                   &settings.piaowei4, &settings.piaowei5 }) {
        // A footer made only of blanks is skipped, so it takes no room on the slip.
        if (footer->trimmed().isEmpty())
            continue;
        y = layout.narrowWrapped(y, *footer);
    }

    layout.closing(y, printedAt);
    return layout;
}

int ReceiptLayout::height() const
{
    // An empty layout has height 0; otherwise the last line's top plus one LineStep.
    return m_lines.isEmpty() ? 0 : m_lines.last().y + LineStep;
}

} // namespace vxr
