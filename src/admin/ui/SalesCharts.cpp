/*
 * Builds the bar charts of the statistics window from SalesFigures. makeSalesChart reads the
 * figures for the chart asked for and shapes them into a Bars value of labels and amounts. For
 * takings, Bars also gets one column per tender. barChart turns that into a QChart with a category
 * axis, a value axis from zero and hover tooltips. Takings become stacked bars split into cash,
 * card and the other tenders. Rankings are plain bars, horizontal for products and brands. Bar
 * heights are drawn from the two-decimal text of each Money, and tooltips show that same text.
 */
#include "SalesCharts.h"

#include "admin/SalesFigures.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QHorizontalBarSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

namespace vxr {

namespace {

// labels and amounts hold one entry per bar; when stacked, cash, card and each list in others
// follow the same order.
struct Bars
{
    QStringList labels;
    QList<Money> amounts;
    // When set, the bars are stacked instead: what each day took in cash,
    // from members' cards and with each other tender.
    QList<Money> cash;
    QList<Money> card;
    QList<std::pair<QString, QList<Money>>> others;

    // Only takings fills cash, so rankings are never stacked, nor are takings over no rows.
    bool stacked() const { return !cash.isEmpty(); }
};

// A figure as the tender page and the slips show it: to the cent.
double toCents(const Money &amount)
{
    return amount.toFixed2().toDouble();
}

// One date for a single day, else the first and last date joined by 至, both as yyyy-MM-dd.
QString rangeText(const QDate &from, const QDate &to)
{
    if (from == to)
        return from.toString(QStringLiteral("yyyy-MM-dd"));
    return from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
            + to.toString(QStringLiteral("yyyy-MM-dd"));
}

// Shows the amount of the bar under the mouse.
void showAmounts(QBarSet *set, const QStringList &labels, const QList<Money> &amounts)
{
    // The lambda keeps its own labels and amounts, as the chart outlives the Bars it was built
    // from; an index outside the amounts hides the tip.
    QObject::connect(set, &QBarSet::hovered, set, [labels, amounts](bool over, int index) {
        if (over && index >= 0 && index < amounts.size())
            QToolTip::showText(QCursor::pos(),
                               labels.value(index) + QStringLiteral("：")
                                       + amounts[index].toFixed2());
        else
            QToolTip::hideText();
    });
}

QChart *barChart(const QString &title, const Bars &bars, bool horizontal)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);

    // The axis top comes from the tallest bar: the plain amount, or for stacked bars the sum of
    // its tender parts; cash 30 + card 20 + other 5 gives 55, so the axis asks for 60.5 before
    // nice numbers.
    double highest = 0;
    for (int i = 0; i < bars.amounts.size(); ++i) {
        Money height = bars.amounts[i];
        if (bars.stacked()) {
            height = bars.cash.value(i) + bars.card.value(i);
            for (const auto &[name, amounts] : bars.others)
                height += amounts.value(i);
        }
        highest = qMax(highest, toCents(height));
    }
    // Each set gets a tooltip over its own amounts, so a stacked segment shows its tender's
    // figure, not the day's total.
    const auto barSet = [&bars](const QString &name, const QList<Money> &amounts, QColor color) {
        auto *set = new QBarSet(name);
        for (const Money &amount : amounts)
            set->append(toCents(amount));
        set->setColor(color);
        showAmounts(set, bars.labels, amounts);
        return set;
    };

    QAbstractBarSeries *series = nullptr;
    if (bars.stacked()) {
        series = new QStackedBarSeries;
        series->append(barSet(QStringLiteral("现金"), bars.cash, QColor(0xC0, 0x39, 0x2B)));
        series->append(barSet(QStringLiteral("储值卡"), bars.card, QColor(0x29, 0x80, 0xB9)));
        // The other tenders cycle through five colours; a sixth tender repeats the first.
        const QColor otherColours[] = { QColor(0x27, 0xAE, 0x60), QColor(0x8E, 0x44, 0xAD),
                                        QColor(0xF3, 0x9C, 0x12), QColor(0x16, 0xA0, 0x85),
                                        QColor(0x7F, 0x8C, 0x8D) };
        int colour = 0;
        for (const auto &[name, amounts] : bars.others)
            series->append(barSet(name, amounts, otherColours[colour++ % 5]));
        chart->legend()->setAlignment(Qt::AlignBottom);
    } else {
        chart->legend()->hide();
        if (horizontal)
            series = new QHorizontalBarSeries;
        else
            series = new QBarSeries;
        series->append(barSet(QStringLiteral("金额"), bars.amounts, QColor(0xC0, 0x39, 0x2B)));
    }
    // Values are printed on the bars only up to 12 bars; a precision of 12 keeps large amounts
    // from being cut to fewer digits.
    series->setLabelsVisible(bars.amounts.size() <= 12);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(12);
    chart->addSeries(series);

    auto *categories = new QBarCategoryAxis;
    categories->append(bars.labels);
    auto *values = new QValueAxis;
    values->setMin(0);
    // A range of zero amounts still gets an axis of 0 to 1; otherwise there is 10% room above the
    // tallest bar.
    values->setMax(highest > 0 ? highest * 1.1 : 1);
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->applyNiceNumbers();
    // Horizontal charts swap the sides: categories on the left, values along the bottom.
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    return chart;
}

// When takingsPerDay returns more than kDaysChartedPerDay rows, they are merged by month, labelled
// yyyy-MM, and the title says monthly: one row a day from 1 Jan to 31 Mar is 90 rows, giving three
// bars.
Bars takings(const SalesFigures &figures, const QDate &from, const QDate &to, QString *title)
{
    Bars bars;
    QList<DayTakings> days = figures.takingsPerDay(from, to);
    const bool byMonth = days.size() > kDaysChartedPerDay;
    if (byMonth)
        days = SalesFigures::perMonth(days);
    // Within one month the day of the month is enough.
    const bool oneMonth = from.year() == to.year() && from.month() == to.month();
    for (const DayTakings &d : days) {
        bars.labels << (byMonth            ? d.day.toString(QStringLiteral("yyyy-MM"))
                                : oneMonth ? QString::number(d.day.day())
                                           : d.day.toString(QStringLiteral("M-d")));
        bars.amounts << d.amount;
        bars.cash << d.cash;
        bars.card << d.card;
        // The tender names come from the first row only; the amounts of later rows are appended by
        // position, so each row is taken to list the same other tenders in the same order.
        if (bars.others.isEmpty())
            for (const TenderAmount &other : d.others)
                bars.others.append({ other.tender.name, {} });
        for (qsizetype i = 0; i < d.others.size(); ++i)
            bars.others[i].second << d.others[i].amount;
    }
    *title = (byMonth ? QStringLiteral("每月销售额") : QStringLiteral("每日销售额"))
            + QStringLiteral("  ") + rangeText(from, to);
    return bars;
}

// Fills only labels and amounts, so the bars are plain; without highestOnTop the figures keep
// their order from the left.
Bars ranking(const QList<FigureBar> &figures, bool highestOnTop)
{
    Bars bars;
    for (const FigureBar &bar : figures) {
        bars.labels << bar.label;
        bars.amounts << bar.amount;
    }
    // A horizontal chart lists its categories from the bottom up.
    if (highestOnTop) {
        std::reverse(bars.labels.begin(), bars.labels.end());
        std::reverse(bars.amounts.begin(), bars.amounts.end());
    }
    return bars;
}

} // namespace

QString salesChartCaption(SalesChartKind kind)
{
    switch (kind) {
    case SalesChartKind::TakingsPerDay:
        return QStringLiteral("每日销售额");
    case SalesChartKind::TopProducts:
        return QStringLiteral("销售额前十的产品");
    case SalesChartKind::TopBrands:
        return QStringLiteral("销售额前十的品牌");
    case SalesChartKind::ByAssistant:
        return QStringLiteral("营业员销售额");
    }
    // Reached only for a value outside the enum.
    return {};
}

// The title built here serves the rankings as is; takings replaces it to say daily or monthly. The
// figures are read before barChart runs, so a DbError leaves no chart behind.
QChart *makeSalesChart(const Database &db, SalesChartKind kind, const QDate &from, const QDate &to)
{
    const SalesFigures figures(db);
    QString title = salesChartCaption(kind) + QStringLiteral("  ") + rangeText(from, to);
    switch (kind) {
    case SalesChartKind::TakingsPerDay: {
        const Bars bars = takings(figures, from, to, &title);
        return barChart(title, bars, false);
    }
    case SalesChartKind::TopProducts:
        return barChart(title, ranking(figures.topProducts(from, to), true), true);
    case SalesChartKind::TopBrands:
        return barChart(title, ranking(figures.topBrands(from, to), true), true);
    case SalesChartKind::ByAssistant:
        return barChart(title, ranking(figures.byAssistant(from, to), false), false);
    }
    return nullptr;
}

} // namespace vxr
