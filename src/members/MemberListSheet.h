#pragma once

#include "export/ExportTask.h"

namespace vxr {

class PagedQueryModel;

// The member list in the order the grid shows it.
ExportSheet memberListSheet(const PagedQueryModel &list);

} // namespace vxr
