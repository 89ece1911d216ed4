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

bool QtMessages::ask(const QString &text, Preset preset, const QString &title)
{
    return QMessageBox::question(QApplication::activeWindow(),
                                 title.isEmpty() ? texts::ApplicationTitle : title, text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 preset == Preset::Yes ? QMessageBox::Yes : QMessageBox::No)
            == QMessageBox::Yes;
}

} // namespace vxr
