#pragma once

#include "data/FieldRefusal.h"

#include <QString>

#include <array>

namespace vxr {

class Database;
struct ShopSettings;

// The points rules, editing rights and sales mode of the basic settings page,
// the two numbers as typed.
struct BasicSettingsEntry
{
    QString cashSeting; // least points balance for a redemption
    QString jifenSeting; // points per 100 spent
    bool pointsEditable = false;
    bool priceEditable = false;
    QString salesMode; // "0" manual entry, "1" scanning, "2" stock system, "3" other software
};

// The receipt settings, texts exactly as typed.
struct ReceiptSettings
{
    bool autoPrint = false;
    int paperWidth = 1; // 1: 58 mm, 2: 80 mm
    QString title;
    std::array<QString, 5> footers;
};

enum class SettingsField { CashSeting, JifenSeting, Title, Footer };

// The setting a refusal sends the operator back to.
struct SettingsPlace
{
    SettingsField field;
    int footer = 0; // which footer line, from 0
};
using SettingsRefusal = FieldRefusal<SettingsPlace>;

// Writes the shop's DataSeting row and then the in-memory settings from what was
// written, so a saved setting counts at once and the two always agree.
class SettingsStore
{
public:
    SettingsStore(const Database &db, ShopSettings &settings) : m_db(db), m_settings(settings) { }

    // The sales mode as the row holds it now (trimmed; "" without a row).
    QString storedSalesMode() const;

    // Raises SettingsRefusal (nothing written) for a points setting that is not
    // a whole number, with the message of its field; DbError on failure.
    void saveBasic(const BasicSettingsEntry &entry) const;
    // Raises SettingsRefusal for a text longer than its column; DbError.
    void saveReceipt(const ReceiptSettings &receipt) const;

    static const QString CashSetingMessage;
    static const QString JifenSetingMessage;

private:
    // Writes the values of memory that the save did not change into a new row
    // when the table has none, so row and memory agree.
    void insertRow(const ShopSettings &values) const;

    const Database &m_db;
    ShopSettings &m_settings;
};

} // namespace vxr
