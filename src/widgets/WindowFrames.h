#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QDialog;
class QWidget;

namespace vxr {

// A window whose client area has one size: no maximise button, no resize grip,
// and centred on the screen, frame included, each time it is shown (also after a
// window manager has put its frame around it).
void fixWindowSize(QWidget *window, QSize clientSize);

// Centres a shown window on its screen, frame included; a window larger than the
// screen goes to its top left.
void centreOnScreen(QWidget *window);

// The client area of a window that takes the screen: the screen's whole width
// and its height less `heightLess`, frame included, at the top left of the
// available area, and never beyond the available area (task bars and panels keep
// their place). `frame` is what the window manager puts around the client area;
// a frame no window can have (a side below zero or above an eighth of the screen,
// as read before the window manager has framed the window) counts as none.
QRect screenFillingClientArea(const QRect &screen, const QRect &available, const QMargins &frame,
                              int heightLess);

// The point where a dialog of the given frame size goes to be centred on what
// can be seen of its parent (the part of the parent's frame inside the available
// area), or on the available area when nothing of the parent is there; never
// outside the available area.
QPoint centredOnVisible(const QSize &dialogFrame, const QRect &parentFrame, const QRect &available);

// Makes the dialog centre itself on what can be seen of its parent each time it
// is shown (a parent larger than the screen has its centre off the screen).
void centreOnVisibleParent(QDialog *dialog);

} // namespace vxr
