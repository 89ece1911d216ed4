#pragma once

#include "data/Members.h"

#include <optional>

class QWidget;

namespace vxr {

class Database;

// What looking a member up by a typed card or mobile number came to.
struct MemberLookup
{
    // The member of the card, or of the mobile number (the one chosen where
    // several share it); none when nobody matched or nobody was chosen.
    std::optional<MemberCard> member;
    // Several members share the mobile number and the operator closed the
    // chooser: the window carries on as if nothing had been looked up.
    bool noneChosen = false;
};

// The member a cleaned text typed where a card is asked for names, as every
// window that loads a member by card finds one: the card first, then the
// mobile number; where several members share the number, the operator picks
// one in TMemberChooser over the window. Raises DbError.
MemberLookup lookUpMember(QWidget *window, const Database &db, const QString &typed);

} // namespace vxr
