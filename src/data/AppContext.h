#pragma once

namespace vxr {

class Clock;
class Database;
class Messages;
struct LoginContext;
struct ShopSettings;

// What every window and service of a running program shares: the one
// connection, the shop settings, who is signed in, the message service and the
// clock. The application owns them; tests build their own.
struct AppContext
{
    Database &db;
    ShopSettings &settings;
    LoginContext &login;
    Messages &messages;
    Clock &clock;
};

} // namespace vxr
