#pragma once

#include "ExportTypes.h"
#include "data/Money.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace vxr {

// A stored value as an export file holds it: nothing, a text, an exact number,
// or a date (with its time for date-time columns).
struct CellValue
{
    enum class Type { Empty, Text, Number, Date, DateTime };

    Type type = Type::Empty;
    QString text;
    Money number;
    QDate date;
    QTime time; // 00:00 for dates
};

// Reads a database value the way its column's kind says. A value that is not
// what the kind expects (a text in a number column) stays a text, so nothing
// is lost.
CellValue cellValue(const QVariant &stored, ColumnKind kind);

// The plain text of a cell: numbers exact (money with at least two decimals),
// dates as yyyy-MM-dd and yyyy-MM-dd HH:mm:ss, which spreadsheets read as dates.
QString plainText(const CellValue &cell, ColumnKind kind);

} // namespace vxr
