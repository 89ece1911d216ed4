#pragma once

#include "data/Messages.h"

class QWidget;

namespace vxr {

// Message boxes titled with the application title, over the active window.
class QtMessages final : public Messages
{
public:
    void info(const QString &text) override;
    bool ask(const QString &text) override;
};

} // namespace vxr
