/*
 * Keeps program settings as name and text value rows in VxrSetting, with each value read from the
 * database on every call. The top-up confirm limit is stored as money text and read back through
 * Money::parse, with the default standing in for anything unusable.
 */
#include "ProgramSettings.h"

#include "data/Query.h"
#include "data/Transaction.h"

namespace vxr {

namespace {

const QString kTopUpConfirmLimit = QStringLiteral("TopUpConfirmLimit");

} // namespace

Money ProgramSettings::defaultTopUpConfirmLimit()
{
    return Money::fromWhole(5000);
}

Money ProgramSettings::topUpConfirmLimit() const
{
    // A value no longer readable as money counts as unset, never as no limit.
    const std::optional<Money> limit = Money::parse(value(kTopUpConfirmLimit));
    // Example: a stored "-10" parses but is negative, so 5,000 is returned, as it is for any text
    // Money::parse does not accept.
    return limit && !limit->isNegative() ? *limit : defaultTopUpConfirmLimit();
}

void ProgramSettings::setTopUpConfirmLimit(Money limit) const
{
    setValue(kTopUpConfirmLimit, limit.toGeneralText());
}

QString ProgramSettings::value(const QString &name) const
{
    Query q(m_db, QStringLiteral("SELECT Value FROM VxrSetting WHERE Name = :name"));
    q.bind(QStringLiteral(":name"), name).exec();
    // A missing row gives a null QString, which the callers above treat as unset.
    return q.next() ? q.text(QStringLiteral("Value")) : QString();
}

void ProgramSettings::setValue(const QString &name, const QString &value) const
{
    Transaction tx(m_db);
    Query update(m_db, QStringLiteral("UPDATE VxrSetting SET Value = :value WHERE Name = :name"));
    update.bind(QStringLiteral(":value"), value).bind(QStringLiteral(":name"), name).exec();
    // An update that matched no row means the name was never stored, so it is inserted. The
    // transaction commits the update and the insert together.
    if (update.rowsAffected() == 0) {
        Query insert(m_db,
                     QStringLiteral("INSERT INTO VxrSetting (Name, Value) VALUES (:name, :value)"));
        insert.bind(QStringLiteral(":name"), name).bind(QStringLiteral(":value"), value).exec();
    }
    tx.commit();
}

} // namespace vxr
