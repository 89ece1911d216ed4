#pragma once

#include "data/Money.h"

#include <QString>

namespace vxr {

class Database;

// Settings of this program that the shop's DataSeting row does not hold (that
// row is shared with the stock system). Read afresh each time, so what one till
// saves counts at the next till at once.
class ProgramSettings
{
public:
    explicit ProgramSettings(const Database &db) : m_db(db) { }

    // A top-up of this amount or more is confirmed first; 5,000 unless set.
    Money topUpConfirmLimit() const;
    // Raises DbError on failure.
    void setTopUpConfirmLimit(Money limit) const;

    static Money defaultTopUpConfirmLimit();

private:
    QString value(const QString &name) const;
    void setValue(const QString &name, const QString &value) const;

    const Database &m_db;
};

} // namespace vxr
