/*
 * Shows the program's message boxes with QMessageBox, each modal, titled with the application
 * title, parented to whichever window is active and centred on the visible part of that window
 * before it appears.
 */
#include "QtMessages.h"

#include "WindowFrames.h"
#include "data/Texts.h"

#include <QApplication>
#include <QMessageBox>

namespace vxr {

namespace {

// Every box over the active window, centred on what can be seen of it.
int exec(QMessageBox &box)
{
    // The centring filter is installed before exec, so it acts on the box's first show.
    centreOnVisibleParent(&box);
    return box.exec();
}

} // namespace

void QtMessages::info(const QString &text)
{
    QMessageBox box(QMessageBox::Information, texts::ApplicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    exec(box);
}

void QtMessages::infoWithDetail(const QString &text, const QString &detail)
{
    // With no detail a plain box is shown, so no Show Details button appears with nothing behind
    // it.
    if (detail.isEmpty()) {
        info(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, texts::ApplicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDetailedText(detail);
    exec(box);
}

bool QtMessages::ask(const QString &text, Preset preset, const QString &title)
{
    // An empty title falls back to the application title, as every other box uses.
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? texts::ApplicationTitle : title, text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // The preset decides which button Enter presses.
    box.setDefaultButton(preset == Preset::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Any result other than Yes, closing the box included, counts as no.
    return exec(box) == QMessageBox::Yes;
}

} // namespace vxr
