#pragma once

#include <QString>

namespace vxr {

class Database;

// Fills a new database with a small sample shop: stores, brands, categories,
// shop assistants, units, a dozen members, catalogue products and stock-system
// articles with styles and barcodes, so every sales mode can be tried at once.
// Runs in one transaction; throws DbError.
void addDemoShop(const Database &db, const QString &salespersonPasswordHash);

} // namespace vxr
