#pragma once

#include <QString>

namespace vxr {

class Database;

// The in-memory copy of the shop's one DataSeting row. Before the first load
// every integer is 0 and every text empty.
struct ShopSettings
{
    int CashSeting = 0;
    int JifenSeting = 0;
    int JifenModiYesOrNo = 0;
    int JinEModiYesOrNo = 0;
    int PrintYesOrNo = 0;
    int PrintBig = 0;
    QString Biaoti;
    QString piaowei1;
    QString piaowei2;
    QString piaowei3;
    QString piaowei4;
    QString piaowei5;
    QString SaoMaYes;

    // Receipts go on the wide (80 mm) roll; otherwise on the narrow (58 mm) one.
    bool wideReceipt() const { return PrintBig == 2; }
    // A receipt is printed for every sale paid.
    bool printsReceipts() const { return PrintYesOrNo == 1; }
};

// Copies the first DataSeting row into settings (integers as whole numbers, texts
// trimmed). Returns false and leaves settings unchanged when there is no row;
// throws DbError when the row cannot be read.
bool loadShopSettings(const Database &db, ShopSettings &settings);

// Reads the sales mode afresh from the row ("" when there is no row).
QString readSalesMode(const Database &db);

} // namespace vxr
