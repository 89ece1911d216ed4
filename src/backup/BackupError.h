#pragma once

#include "data/UserError.h"

namespace vxr {

// A backup that could not be made, proven or restored: the text says why.
// Nothing is left behind that could pass for a good backup.
class BackupError : public UserError
{
public:
    using UserError::UserError;
};

} // namespace vxr
