#pragma once

#include "ExportTask.h"

#include <QDate>

namespace vxr {

class PagedQueryModel;

// The exports of the windows' grids, each with its columns' kinds.

// The sales statistics: the sale lines the grid shows (for the range it was
// counted for), then the range and the four totals under the window's
// captions, counted in the same snapshot as the lines.
ExportSheet salesStatisticsSheet(const PagedQueryModel &lines, const QDate &from, const QDate &to);

// The liability report of a range of days: the ledger rows of the range,
// oldest first, then the range, the stored value and points owed at its start
// and end with what changed them, and the count of members whose balances
// disagree with their ledger, all read in the same snapshot as the rows.
ExportSheet storedValueSheet(const Database &db, const QDate &from, const QDate &to);

// The member list in the order the grid shows it.
ExportSheet memberListSheet(const PagedQueryModel &list);

} // namespace vxr
