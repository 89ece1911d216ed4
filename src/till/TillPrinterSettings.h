#pragma once

#include "TagLayout.h"

#include <QString>

namespace vxr {

// The printers of this till: which one prints the hang tags and on what size
// of label, and whether the cash drawer hangs on the receipt printer. Printers
// belong to the computer, not to the shop's data (which other tills and the
// stock system share), so these live in a settings file of this machine.
struct TillPrinterSettings
{
    QString tagPrinter; // empty: the default printer
    TagSize tagSize = TagSize::Mm40x30;
    bool drawerOnReceiptPrinter = false;

    // VXR_TILL_SETTINGS names the file; otherwise ~/.config/vexaro/till.ini.
    static QString defaultPath();
    // A missing file or value gives the defaults.
    static TillPrinterSettings load(const QString &path = defaultPath());
    // Raises std::runtime_error when the file cannot be written.
    void save(const QString &path = defaultPath()) const;
};

} // namespace vxr
