#include "QtMessages.h"

#include "data/Texts.h"

#include <QApplication>
#include <QMessageBox>

namespace vxr {

void QtMessages::info(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), texts::ApplicationTitle, text);
}

void QtMessages::infoWithDetail(const QString &text, const QString &detail)
{
    if (detail.isEmpty()) {
        info(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, texts::ApplicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDetailedText(detail);
    box.exec();
}

bool QtMessages::ask(const QString &text)
{
    return QMessageBox::question(QApplication::activeWindow(), texts::ApplicationTitle, text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
}

} // namespace vxr
