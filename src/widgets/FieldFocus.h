#pragma once

#include "data/FieldRefusal.h"
#include "widgets/HandlerGuard.h"

#include <optional>

namespace vxr {

// The handler edge of an entry window whose checks name a field: the message is
// shown, then the focus goes to the field the refusal names.
template<class Field, class Body, class Focus>
bool guardedAt(Messages &messages, Body &&body, Focus &&focus)
{
    std::optional<Field> refusedAt;
    const bool done = guarded(messages, [&] {
        try {
            body();
        } catch (const FieldRefusal<Field> &refusal) {
            refusedAt = refusal.field();
            throw;
        }
    });
    if (refusedAt)
        focus(*refusedAt);
    return done;
}

} // namespace vxr
