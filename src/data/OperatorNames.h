#pragma once

#include <QString>
#include <QStringList>

namespace vxr {

class Database;

namespace operatornames {

// The widest name the sign-in window lets an operator type.
inline constexpr int MaxCharacters = 20;

// An operator's name in the one form it is stored in and sign-in compares:
// control characters removed, blanks around it trimmed, apostrophes replaced
// (cleanTyped). Whatever is typed in the operators list, the new-shop window or
// vxr-initdb signs in when typed the same way at the sign-in window.
QString cleaned(const QString &typed);

// The stored names nobody can sign in with, as they are shown in a message
// (「」 around each, controls made visible): names kept by older programs with
// blanks around them, an apostrophe or a control character, and names longer
// than the sign-in window takes. Read only; a few at most, then how many more.
QStringList unusable(const Database &db);

} // namespace operatornames
} // namespace vxr
