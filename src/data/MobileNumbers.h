#pragma once

#include <QString>

namespace vxr::mobiles {

// A mobile number in the one form it is stored, compared and looked up in: the
// blanks and dashes people type between its groups dropped, and a leading +86 or
// 0086 (the country's code) dropped. Nothing else is changed, so a text that is
// no mobile number stays recognisably what it was.
QString cleaned(const QString &text);

// Whether a cleaned text is a mobile number: eleven digits, the first a 1. An
// eleven-digit text that starts otherwise is a fixed line with its area code.
bool isMobile(const QString &cleaned);

// The mobile number to store for a typed one, cleaned; empty when nothing was
// typed. Raises Refusal with notAMobileMessage when the rest is no mobile number.
QString storable(const QString &typed);
QString notAMobileMessage();

// The same cleaning as cleaned(), as an SQL expression over a column, for both
// engines. The member register's index is built on exactly this expression, and
// a lookup that compares it with a cleaned number is answered from that index.
QString cleanedSql(const QString &column);

} // namespace vxr::mobiles
