#pragma once

#include "data/Database.h"

#include <QTemporaryDir>

#include <memory>

// A generated shop the size of a large one: many members, a big catalogue and a
// long sales history, in a temporary SQLite file.
class LargeShop
{
public:
    static constexpr int Members = 100000;
    static constexpr int Products = 50000;
    static constexpr int Sales = 200000;

    LargeShop();
    vxr::Database &db() { return *m_db; }
    static QString cardOf(int i) { return QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')); }
    static QString codeOf(int i) { return QStringLiteral("P%1").arg(i, 8, 10, QLatin1Char('0')); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<vxr::Database> m_db;
};
