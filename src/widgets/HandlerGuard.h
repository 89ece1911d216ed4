#pragma once

#include "data/Messages.h"
#include "data/UserError.h"

#include <utility>

namespace vxr {

// The edge of every handler that reaches the database or a business rule: a
// refusal or a database failure rising out of the body is shown in a message box
// (a database failure in the program's words, the database's text as detail)
// and ends the handler; the window stays open with what was typed. Returns true
// when the body ran to its end.
template<class Body>
bool guarded(Messages &messages, Body &&body)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const UserError &e) {
        messages.infoWithDetail(e.message(), e.detail());
        return false;
    }
}

} // namespace vxr
