#include "WidgetDriver.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace vxr::test {

bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QString focusName(const QWidget &window)
{
    const QWidget *focused = window.focusWidget();
    return focused ? focused->objectName() : QString();
}

void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    typeKeys(edit, text);
}

void typeKeys(QWidget *widget, const QString &text)
{
    // QTest's key clicks know Latin-1 only; other characters (Chinese, an
    // emoji) arrive as the text of a key event, as an input method sends them.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        const qsizetype units = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, units),
                            Qt::NoModifier);
        i += units - 1;
    }
}

void scanAtFocus(const QWidget &window, const QString &code)
{
    for (const QChar c : code)
        QTest::keyClick(window.focusWidget(), c.toLatin1());
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
}

void pressEnter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

void press(QWidget *widget, const QString &keys)
{
    const QKeyCombination combination = QKeySequence::fromString(keys)[0];
    QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
}

bool withModal(const std::function<void()> &action, const std::function<void(QWidget &)> &check)
{
    // The timer lives in this frame and is the context of its handler: when
    // withModal returns, both go, so nothing fires later against the captures of
    // a frame that is gone.
    QTimer poll;
    // A window that was modal before the action (an outer dialog) is not the one
    // the action opens.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    bool seen = false;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == before) {
            // Not up yet: the action may still be busy in an event loop of its own.
            poll.setInterval(10);
            return;
        }
        poll.stop();
        seen = true;
        check(*dialog);
        if (dialog && dialog->isVisible())
            dialog->close();
    });
    poll.start(0);
    action();
    return seen;
}

} // namespace vxr::test
