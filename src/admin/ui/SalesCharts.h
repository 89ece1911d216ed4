#pragma once

#include <QDate>
#include <QString>

class QChart;

namespace vxr {

class Database;

// The charts of the statistics window, in the order its chart list offers them.
enum class SalesChartKind { TakingsPerDay, TopProducts, TopBrands, ByAssistant };

// The captions of the chart list.
QString salesChartCaption(SalesChartKind kind);

// Ranges longer than this many days are charted month by month.
inline constexpr int kDaysChartedPerDay = 62;

// A chart of the figures of the range, built after they are read (a failure
// raises DbError and builds nothing). The caller owns the chart.
QChart *makeSalesChart(const Database &db, SalesChartKind kind, const QDate &from, const QDate &to);

} // namespace vxr
