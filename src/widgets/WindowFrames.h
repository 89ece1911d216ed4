#pragma once

#include <QSize>

class QWidget;

namespace vxr {

// A window whose client area has one size: no maximise button, no resize grip,
// and centred on the screen, frame included, each time it is shown (also after a
// window manager has put its frame around it).
void fixWindowSize(QWidget *window, QSize clientSize);

// Centres a shown window on its screen, frame included; a window larger than the
// screen goes to its top left.
void centreOnScreen(QWidget *window);

} // namespace vxr
