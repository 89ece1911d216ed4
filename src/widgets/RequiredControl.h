#pragma once

#include <QWidget>

namespace vxr {

// A control that shared behaviour takes from a window's form by its name. A form
// without it is a build fault: it stops the program at once, in every build,
// rather than at the first click.
template<class T>
T *requiredControl(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no control %s", qPrintable(window.objectName()), name);
    return found;
}

} // namespace vxr
