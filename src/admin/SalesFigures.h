#pragma once

#include "data/Money.h"
#include "till/Tenders.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vxr {

class Database;

// Takings of one day (or, grouped, of the month that day begins).
struct DayTakings
{
    QDate day;
    Money amount; // what the sales came to, as the statistics' totals say
    // How they were paid, as the tender rows say (the tender page and the shift
    // report read the same rows): in cash, from members' cards, and with each
    // of the shop's other tenders used in the range, in list order, the same
    // ones on every day.
    Money cash;
    Money card;
    QList<TenderAmount> others;

    // What the tenders took together.
    Money taken() const;
};

// One bar of a ranking: a product, brand or shop assistant and its amount.
struct FigureBar
{
    QString label;
    Money amount;
};

// The figures behind the statistics window's charts, over the same range and
// the same sale lines as its totals (member and retail sales alike): from
// 00:00 of the first day to 00:00 of the day after the last; a first day after
// the last gives nothing. Amounts are sale price × quantity. Throws DbError.
class SalesFigures
{
public:
    explicit SalesFigures(const Database &db) : m_db(db) { }

    // Every day of the range in order, days without sales at 0. The tenders
    // are those of the sales' tender rows; returns are left out.
    QList<DayTakings> takingsPerDay(const QDate &from, const QDate &to) const;
    // The days summed by calendar month, each under its month's first day.
    static QList<DayTakings> perMonth(const QList<DayTakings> &days);

    // The best-selling products (by name on the sale line) and brands by
    // amount, highest first, ties by name; at most count of them.
    QList<FigureBar> topProducts(const QDate &from, const QDate &to, int count = 10) const;
    QList<FigureBar> topBrands(const QDate &from, const QDate &to, int count = 10) const;
    // Every shop assistant who sold in the range, highest first.
    QList<FigureBar> byAssistant(const QDate &from, const QDate &to) const;

    // Labels of lines without a product name, brand or assistant.
    static QString noName();
    static QString noBrand();
    static QString noAssistant();

private:
    QList<FigureBar> ranking(const QString &labelSql, const QString &joins, const QString &empty,
                             const QDate &from, const QDate &to, int count) const;

    const Database &m_db;
};

} // namespace vxr
