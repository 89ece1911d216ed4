#include "WindowFrames.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace vxr {

namespace {

// Centres the window when it is shown and once more when its frame is known:
// the frame a window manager adds arrives after the window is first mapped.
class CentreOnShow final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            centreOnScreen(window);
            QPointer<QWidget> guard(window);
            QTimer::singleShot(0, window, [guard] {
                if (guard && guard->isVisible())
                    centreOnScreen(guard);
            });
        }
        return false;
    }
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
