#include "QtMessages.h"

#include "data/Texts.h"

#include <QApplication>
#include <QMessageBox>

namespace vxr {

void QtMessages::info(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), texts::ApplicationTitle, text);
}

bool QtMessages::ask(const QString &text)
{
    return QMessageBox::question(QApplication::activeWindow(), texts::ApplicationTitle, text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
}

} // namespace vxr
