#include "WindowFrames.h"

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
            m_centreWhenActive = true;
        } else if (event->type() == QEvent::WindowActivate && m_centreWhenActive) {
            m_centreWhenActive = false;
            centreOnScreen(window);
        }
        return false;
    }

private:
    bool m_centreWhenActive = false;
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
    window->move(area.x() + qMax(0, (area.width() - frame.width()) / 2),
                 area.y() + qMax(0, (area.height() - frame.height()) / 2));
}

void fixWindowSize(QWidget *window, QSize clientSize)
{
    Qt::WindowFlags flags = window->windowFlags();
    if (!(flags & Qt::FramelessWindowHint)) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint;
        flags &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
        window->setWindowFlags(flags);
    }
    window->setFixedSize(clientSize);
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->setSizeGripEnabled(false);
    window->installEventFilter(new CentreOnShow(window));
}

} // namespace vxr
