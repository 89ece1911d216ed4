#pragma once

#include "UserError.h"

namespace vxr {

// A business rule said no: not enough stored value, a card that is taken, an
// amount out of range. Raised by the service that owns the rule, with its text.
// Nothing was written.
class Refusal : public UserError
{
public:
    using UserError::UserError;
};

} // namespace vxr
