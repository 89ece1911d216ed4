#pragma once

#include <QString>

namespace vxr {

// Every message the program shows goes through here. The program shows message
// boxes titled with the application title; tests install a recorder.
class Messages
{
public:
    virtual ~Messages() = default;
    virtual void info(const QString &text) = 0;
    virtual bool ask(const QString &text) = 0;
};

} // namespace vxr
