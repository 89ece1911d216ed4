#pragma once

#include "export/ExportTask.h"

#include <QDate>

namespace vxr {

class Database;

// The liability report of a range of days: the ledger rows of the range,
// oldest first, then the range, the stored value and points owed at its start
// and end with what changed them, and the count of members whose balances
// disagree with their ledger, all read in the same snapshot as the rows.
ExportSheet storedValueSheet(const Database &db, const QDate &from, const QDate &to);

} // namespace vxr
