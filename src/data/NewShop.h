#pragma once

#include <QString>

#include <utility>

namespace vxr {

class Database;
struct ConnectionSettings;

// A new shop database as vxr-initdb and the program's first start in a data
// folder make it: every table, the first administrator and, when asked, the
// sample shop (with its salesperson sales / sales).
struct NewShop
{
    NewShop() = default;
    NewShop(QString name, QString password, bool withSample = false, QString store = {})
        : adminName(std::move(name)),
          adminPassword(std::move(password)),
          sample(withSample),
          storeName(std::move(store))
    { }

    // Cleaned as sign-in cleans what is typed (trimmed, apostrophes replaced),
    // so the administrator signs in with what was typed here.
    QString adminName;
    QString adminPassword;
    bool sample = false;
    // The shop's own store (SL_Store), cleaned; none when empty (the sample
    // brings its own stores).
    QString storeName;
};

// Longest store name the store list keeps.
inline constexpr int StoreNameMaxCharacters = 50;

// Longest operator name or password the first administrator may have.
inline constexpr int FirstOperatorMaxCharacters = 20;

// Raises Refusal when the name or password is empty or too long.
void checkFirstOperator(const NewShop &shop);

// Raises Refusal when the store name cannot be stored (too long, characters a
// database cannot keep as typed).
void checkStoreName(const NewShop &shop);

// Fills an empty database: the tables, the first administrator, the sample when
// asked, and the shop's store when named. Raises Refusal (nothing written) when
// the name, password or store name is refused, DbError when the database refuses.
void fillNewShop(const Database &db, const NewShop &shop);

// Whether the server database the connection reaches (its schema) has any table.
bool serverHasTables(const Database &db);

// Makes the empty server database that the settings reach the shop's, as
// vxr-initdb --server does. Raises Refusal when it has tables already (nothing
// is written) or the name or password is refused; DbError when the server refuses.
void createServerShop(const ConnectionSettings &settings, const NewShop &shop);

// Makes a new SQLite shop database at path, and its folder when that is missing,
// both for the owner only. It is built beside the target and moved into place
// only when complete, so a failure never leaves a half-made database behind.
// Raises Refusal when the name or password is refused (nothing is made), when
// the file exists already (it is never overwritten), or when the folder or the
// file cannot be made; DbError when the database refuses.
void createShopFile(const QString &path, const NewShop &shop);

} // namespace vxr
