/*
 * Sizes and places top-level windows and dialogs. Fixed-size windows get a filter that centres
 * them on the screen when shown, and dialogs one that centres them on the visible part of their
 * parent; both filters are owned by the widget they watch. The placement arithmetic is kept in
 * plain functions of sizes and rectangles, screenFillingClientArea and centredOnVisible, apart
 * from the filters.
 */
#include "WindowFrames.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vxr {

namespace {

// Centres the window when it is shown and once more when it becomes active: the
// frame a window manager adds is known only after the window is mapped.
class CentreOnShow final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            centreOnScreen(window);
            // Each new show arms exactly one more centring, at the next activation.
            m_centreWhenActive = true;
        } else if (event->type() == QEvent::WindowActivate && m_centreWhenActive) {
            m_centreWhenActive = false;
            centreOnScreen(window);
        }
        // The filter only observes: the window still gets every event.
        return false;
    }

private:
    bool m_centreWhenActive = false;
};

// Lets the dialog place itself as it does (its size is worked out while it is
// shown), then moves it onto what can be seen of its parent, before it appears.
class CentreOnVisible final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The Show sent again below passes this filter once more; m_inShow lets it through that
        // time.
        if (event->type() != QEvent::Show || m_inShow)
            return false;
        auto *dialog = static_cast<QWidget *>(watched);
        m_inShow = true;
        // The dialog handles its Show first, so its frame size is final before it is moved.
        QCoreApplication::sendEvent(dialog, event);
        m_inShow = false;
        const QScreen *screen =
                dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        // The parent's top-level window is used, so a dialog opened from a child control centres
        // on the whole window.
        const QWidget *parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        if (screen) {
            const QRect available = screen->availableGeometry();
            dialog->move(centredOnVisible(dialog->frameGeometry().size(),
                                          parent ? parent->frameGeometry() : QRect(), available));
        }
        // The Show was already delivered above, so the original is stopped here to avoid handling
        // it twice.
        return true;
    }

private:
    bool m_inShow = false;
};

} // namespace

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A window's position is that of its frame. One larger than the screen keeps
    // its title bar on the screen.
    const QSize frame = window->frameGeometry().size();
    // With an available area of 1920 by 1040 at the origin, an 800 by 600 frame goes to (560,
    // 220); a 2000-pixel-wide frame goes to x = 0 rather than a negative x.
    window->move(area.x() + qMax(0, (area.width() - frame.width()) / 2),
                 area.y() + qMax(0, (area.height() - frame.height()) / 2));
}

void fixWindowSize(QWidget *window, QSize clientSize)
{
    Qt::WindowFlags flags = window->windowFlags();
    // A frameless window keeps its flags, since title and close-button hints would give it a
    // frame.
    if (!(flags & Qt::FramelessWindowHint)) {
        // Keeps the title bar, system menu and close button but takes away maximise and minimise,
        // so a fixed-size window cannot be resized through them.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint;
        flags &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
        window->setWindowFlags(flags);
    }
    // The size fixed is that of the client area; the frame comes on top of it.
    window->setFixedSize(clientSize);
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->setSizeGripEnabled(false);
    // The filter is a child of the window, so it is deleted with it.
    window->installEventFilter(new CentreOnShow(window));
}

QRect screenFillingClientArea(const QRect &screen, const QRect &available, const QMargins &frame,
                              int heightLess)
{
    // A frame side is believed only if it lies between 0 and an eighth of the screen's extent;
    // otherwise all four sides are taken as zero.
    const auto possible = [](int side, int extent) { return side >= 0 && side <= extent / 8; };
    const bool known = possible(frame.left(), screen.width())
            && possible(frame.right(), screen.width()) && possible(frame.top(), screen.height())
            && possible(frame.bottom(), screen.height());
    const QMargins around = known ? frame : QMargins();
    // The outer size is the screen less heightLess, cut to the available area.
    const QSize outer =
            QSize(screen.width(), screen.height() - heightLess).boundedTo(available.size());
    const QSize client(qMax(0, outer.width() - around.left() - around.right()),
                       qMax(0, outer.height() - around.top() - around.bottom()));
    // With a 1920 by 1080 screen, 1920 by 1040 available at the origin, a frame of 8, 31, 8, 8 and
    // heightLess 0, the client area is 1904 by 1001 at (8, 31).
    return { available.topLeft() + QPoint(around.left(), around.top()), client };
}

QPoint centredOnVisible(const QSize &dialogFrame, const QRect &parentFrame, const QRect &available)
{
    const QRect visible = parentFrame.intersected(available);
    // With no parent the rectangle is empty, and so is a parent wholly off the area; the dialog
    // then centres on the available area.
    const QPoint centre = visible.isEmpty() ? available.center() : visible.center();
    QPoint at(centre.x() - dialogFrame.width() / 2, centre.y() - dialogFrame.height() / 2);
    // QRect's right is its last pixel, hence the +1; the lower bound is applied last, so a dialog
    // wider than the area sits at its left edge.
    at.setX(qMax(available.left(), qMin(at.x(), available.right() + 1 - dialogFrame.width())));
    at.setY(qMax(available.top(), qMin(at.y(), available.bottom() + 1 - dialogFrame.height())));
    // Parent 800 by 600 at (1500, 100) on 1920 by 1040: visible centre (1709, 399), a 480 by 280
    // dialog starts at (1469, 259) and is pulled back to x = 1440 to stay on screen.
    return at;
}

void centreOnVisibleParent(QDialog *dialog)
{
    dialog->installEventFilter(new CentreOnVisible(dialog));
}

} // namespace vxr
