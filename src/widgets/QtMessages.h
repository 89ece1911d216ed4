#pragma once

#include "data/Messages.h"

class QWidget;

namespace vxr {

// Message boxes titled with the application title, over the active window.
class QtMessages final : public Messages
{
public:
    using Messages::ask;
    void info(const QString &text) override;
    bool ask(const QString &text, Preset preset, const QString &title) override;
    // The detail behind the box's "Show Details" button: the operator reads the
    // program's words, whoever looks into the fault finds the database's text.
    void infoWithDetail(const QString &text, const QString &detail) override;
};

} // namespace vxr
