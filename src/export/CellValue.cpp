#include "CellValue.h"

#include "data/Dialect.h"
#include "data/NumberText.h"

namespace vxr {

namespace {

CellValue textCell(const QVariant &stored)
{
    CellValue cell;
    cell.text = fieldText(stored);
    if (!cell.text.isEmpty())
        cell.type = CellValue::Type::Text;
    return cell;
}

} // namespace

CellValue cellValue(const QVariant &stored, ColumnKind kind)
{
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
        cell.at = Dialect::toDateTime(stored);
        if (!cell.at.isValid())
            return textCell(stored);
        if (kind == ColumnKind::Date) {
            cell.at.setTime(QTime(0, 0));
            cell.type = CellValue::Type::Date;
        } else {
            cell.type = CellValue::Type::DateTime;
        }
        return cell;
    }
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
        if (kind != ColumnKind::Money)
            return cell.number.toGeneralText();
        // Exact, and never fewer than the two decimals money is shown with.
        QString text = cell.number.toText();
        while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
            text.chop(1);
        return text;
    }
    case CellValue::Type::Date:
        return cell.at.date().toString(QStringLiteral("yyyy-MM-dd"));
    case CellValue::Type::DateTime:
        return cell.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

} // namespace vxr
