#pragma once

namespace vxr {

class Database;

// While a statement waits for another till's lock, the program shows the busy
// cursor instead of looking frozen.
void showBusyWhileWaiting(Database &db);

} // namespace vxr
