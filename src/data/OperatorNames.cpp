/*
 * Cleans operator names as sign-in does and lists the stored names that sign-in could never match:
 * at most ten shown, then a count of the rest.
 */
#include "OperatorNames.h"

#include "InputChecks.h"
#include "Query.h"

namespace vxr::operatornames {

QString cleaned(const QString &typed)
{
    return cleanTyped(typed);
}

QStringList unusable(const Database &db)
{
    constexpr int Shown = 10;
    Query q(db, QStringLiteral("select Admin_Name from Admin order by Admin_ID"));
    q.exec();
    QStringList names;
    int more = 0;
    while (q.next()) {
        // As stored: the blanks around it are what keeps it from signing in.
        const QString name = q.value(QStringLiteral("Admin_Name")).toString();
        // Usable means non-empty, unchanged by cleaning and within MaxCharacters; " ann" cleans to
        // "ann", so it is listed.
        if (!name.isEmpty() && cleaned(name) == name && characterCount(name) <= MaxCharacters)
            continue;
        if (names.size() < Shown)
            names << QStringLiteral("「%1」").arg(shownAsTyped(name));
        else
            ++more;
    }
    if (more > 0)
        names << QStringLiteral("另有%1个").arg(more);
    return names;
}

} // namespace vxr::operatornames
