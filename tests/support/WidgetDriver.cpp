#include "WidgetDriver.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace vxr::test {

QString focusName(const QWidget &window)
{
    const QWidget *focused = window.focusWidget();
    return focused ? focused->objectName() : QString();
}

void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void pressEnter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

bool withModal(const std::function<void()> &action, const std::function<void(QWidget &)> &check)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        seen = true;
        check(*dialog);
        if (dialog && dialog->isVisible())
            dialog->close();
    });
    action();
    return seen;
}

} // namespace vxr::test
