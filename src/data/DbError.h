#pragma once

#include "UserError.h"

namespace vxr {

// A statement the database refused, or a connection that failed. The text is the
// database's own message; windows show it as it stands.
class DbError : public UserError
{
public:
    using UserError::UserError;
};

} // namespace vxr
