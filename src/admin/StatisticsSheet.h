#pragma once

#include "export/ExportTask.h"

#include <QDate>

namespace vxr {

class PagedQueryModel;

// The sales statistics: the sale lines the grid shows (for the range it was
// counted for), then the range and the four totals under the window's
// captions, counted in the same snapshot as the lines.
ExportSheet salesStatisticsSheet(const PagedQueryModel &lines, const QDate &from, const QDate &to);

} // namespace vxr
