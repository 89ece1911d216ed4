/*
 * Turns a typed card or mobile number into at most one member: a single match is taken as it is,
 * several open a modal chooser, none leaves the result empty.
 */
#include "MemberLookup.h"

#include "TMemberChooser.h"

namespace vxr {

MemberLookup lookUpMember(QWidget *window, const Database &db, const QString &typed)
{
    const QList<MemberCard> found = Members(db).byCardOrMobile(typed);
    MemberLookup lookup;
    if (found.size() == 1) {
        lookup.member = found.first();
    } else if (found.size() > 1) {
        TMemberChooser chooser(found, window);
        chooser.exec();
        lookup.member = chooser.chosen();
        // noneChosen is set only here, so an empty result with it false means nothing matched at
        // all.
        lookup.noneChosen = !lookup.member;
    }
    return lookup;
}

} // namespace vxr
