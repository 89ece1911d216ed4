#pragma once

#include <QString>

namespace vxr {
class Database;
}

// The size of a generated shop. The default is a large shop: a million members,
// a hundred thousand catalogue products, fifty thousand barcodes and a million
// past sales with three million lines over two years; smaller shops keep the
// same proportions.
struct ShopSize
{
    int members = 1000000;

    int products() const { return qMax(10, members / 10); }
    int barcodes() const { return qMax(10, members / 20); }
    int articles() const { return qMax(1, barcodes() / 10); }
    int sales() const { return members; }
    int linesPerSale() const { return 3; }
};

// Fills a new, empty database (schema already made) with a generated shop. The
// rows are made by the database itself from a number series, in one
// transaction, so a million members take seconds, not minutes. The shop's own
// lists (store, brand, category, assistant) have one row each, ID 1.
void generateShop(vxr::Database &db, const ShopSize &size);

// The card, product code and barcode of the i-th generated row (1-based), and
// the mobile number of the i-th member.
QString generatedCard(qint64 i);
QString generatedMobile(qint64 i);
QString generatedCode(qint64 i);
QString generatedBarcode(qint64 i);
// The name fragment a search for one member takes, and one that nobody has.
QString generatedNameOf(qint64 i);
