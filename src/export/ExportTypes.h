#pragma once

#include "data/UserError.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace vxr {

// What a column holds, so that a spreadsheet gets numbers it can sum and real
// dates: texts stay texts (card numbers keep their leading zeros), money is a
// number shown with two decimals, whole numbers have none.
enum class ColumnKind { Text, Money, Whole, Date, DateTime };

enum class ExportFormat { Xlsx, Csv };

// A labelled value written below the rows: a total, the first or last day.
struct ExportNote
{
    QString label;
    QVariant value;
    ColumnKind kind = ColumnKind::Text;
};

// An export could not be written (a folder that cannot be written, a full
// disk). Nothing is left at the target.
class ExportError : public UserError
{
public:
    using UserError::UserError;
};

} // namespace vxr
