#pragma once

#include "data/Members.h"

#include <QString>

#include <optional>

class QLineEdit;

namespace vxr {

class Database;
class Messages;

// What a window says and does when the card typed is refused.
struct CardEntryRules
{
    QString emptyMessage; // nothing but blanks typed
    QString unknownMessage; // no member has the card or the mobile number
    // After an empty card the focus goes back to the edit; otherwise it stays.
    bool focusWhenEmpty = true;
    // An unknown card is emptied from the edit.
    bool clearWhenUnknown = false;
};

// Typing a card where a window asks for one, and finding its member, alike in
// every window: the text cleaned as a card (one that cannot be read is refused
// and emptied), an empty one refused, the card looked up first and then the
// mobile number, several members with that number chosen from in
// TMemberChooser over the window, and a card nobody has refused. Each refusal
// shows the window's words and puts the focus back in the edit.
class CardEntry
{
public:
    enum class Outcome {
        Found, // member() is the member
        Refused, // told so, or nobody chosen: the window carries on as before
        Unknown, // told so; the window may clear more
    };

    CardEntry(QLineEdit &edit, const Database &db, Messages &messages, CardEntryRules rules);

    // Looks up what the edit holds. Raises DbError.
    Outcome lookUp();
    // The member found by the last lookUp().
    const MemberCard &member() const { return *m_member; }

private:
    QLineEdit &m_edit;
    const Database &m_db;
    Messages &m_messages;
    CardEntryRules m_rules;
    std::optional<MemberCard> m_member;
};

} // namespace vxr
