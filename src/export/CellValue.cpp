/*
 * Turns database values into export cells by their column's kind, and cells back into plain text.
 * cellValue tries to read a value as the kind expects: a number through Money, a date by reading
 * characters at fixed positions before the slower Dialect parse. Any value that does not fit
 * becomes a text cell, so what was stored still reaches the file. plainText is what text writers
 * such as the CSV writer put in a field.
 */
#include "CellValue.h"

#include "data/Dialect.h"
#include "data/NumberText.h"

namespace vxr {

namespace {

// A value whose field text is empty stays an Empty cell, not an empty Text one.
CellValue textCell(const QVariant &stored)
{
    CellValue cell;
    cell.text = fieldText(stored);
    if (!cell.text.isEmpty())
        cell.type = CellValue::Type::Text;
    return cell;
}

// Reads count decimal digits starting at from. Any non-digit, or running past the end of the text,
// gives -1, so the QDate or QTime built from it is invalid. For example, digits("12a", 0, 3) is
// -1.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= text.size() || !text[i].isDigit())
            return -1;
        value = value * 10 + text[i].digitValue();
    }
    return value;
}

// The date and time of a stored value. The file engine's "yyyy-MM-dd HH:mm:ss"
// is read by position: a local QDateTime per cell would look the time zone up
// every time, which made long exports crawl.
bool splitDateTime(const QVariant &stored, QDate *date, QTime *time)
{
    switch (stored.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime at = stored.toDateTime();
        *date = at.date();
        *time = at.time();
        return date->isValid();
    }
    case QMetaType::QDate:
        *date = stored.toDate();
        *time = QTime(0, 0);
        return date->isValid();
    default:
        break;
    }
    const QString text = stored.toString().trimmed();
    // The checks on characters 4 and 7 confirm the yyyy-MM-dd shape before any digits are read.
    // The fields sit at positions 0, 5, 8 and, for the time, 11, 14 and 17.
    if (text.size() >= 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        *date = QDate(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
        *time = QTime(0, 0);
        // A 'T' separator is accepted as well as a space. A text of 10 to 18 characters keeps
        // midnight as its time.
        if (text.size() >= 19 && (text[10] == QLatin1Char(' ') || text[10] == QLatin1Char('T')))
            *time = QTime(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
        // If any part is not a real date or time, the text falls through to the dialect's own
        // parse below.
        if (date->isValid() && time->isValid())
            return true;
    }
    const QDateTime at = Dialect::toDateTime(stored);
    *date = at.date();
    *time = at.time();
    return at.isValid();
}

} // namespace

CellValue cellValue(const QVariant &stored, ColumnKind kind)
{
    // A NULL becomes an Empty cell whatever the column's kind is.
    if (stored.isNull())
        return {};
    CellValue cell;
    switch (kind) {
    case ColumnKind::Text:
        return textCell(stored);
    case ColumnKind::Money:
    case ColumnKind::Whole:
        try {
            cell.number = Money::fromVariant(stored);
        } catch (const MoneyError &) {
            return textCell(stored);
        }
        cell.type = CellValue::Type::Number;
        return cell;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        if (!splitDateTime(stored, &cell.date, &cell.time))
            return textCell(stored);
        if (kind == ColumnKind::Date) {
            // A Date column drops any time the stored value carried.
            cell.time = QTime(0, 0);
            cell.type = CellValue::Type::Date;
        } else {
            cell.type = CellValue::Type::DateTime;
        }
        return cell;
    }
    // Reached only for a kind outside the cases above, which is then written as text.
    return textCell(stored);
}

QString plainText(const CellValue &cell, ColumnKind kind)
{
    switch (cell.type) {
    case CellValue::Type::Empty:
        return {};
    case CellValue::Type::Text:
        return cell.text;
    case CellValue::Type::Number: {
        // Whole numbers take their general form, with no fixed decimals.
        if (kind != ColumnKind::Money)
            return cell.number.toGeneralText();
        // Exact, and never fewer than the two decimals money is shown with.
        QString text = cell.number.toText();
        // Trailing zeros are dropped only while more than two digits follow the point. If toText
        // gives 12.3400, the loop stops at 12.34.
        while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
            text.chop(1);
        return text;
    }
    case CellValue::Type::Date:
        return cell.date.toString(QStringLiteral("yyyy-MM-dd"));
    case CellValue::Type::DateTime:
        return cell.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                + cell.time.toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

} // namespace vxr
