#pragma once

#include "till/ReceiptLayout.h"

#include <QDateTime>

namespace vxr {

class Database;
struct ShopSettings;

// The slip of a posted return on the receipt printer: the receipt's layout
// under the rule "退 货 单", the sale's serial and the return's number, the
// lines taken back with negative quantities and amounts, the refund to the
// card and in cash, the points taken back and the member's points now.
// Throws DbError; refuses a return that does not exist.
ReceiptLayout returnSlip(const Database &db, const ShopSettings &settings, qint64 returnId,
                         const QDateTime &printedAt, bool wide);

} // namespace vxr
