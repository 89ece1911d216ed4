#pragma once

#include <QObject>

class QLineEdit;

namespace vxr {

// Attaches the decimal key filter to an amount edit: each typed key is kept or
// discarded before it reaches the edit. Enter and Return are let through to the
// edit's own handlers (which react to them first), never into the text. Keys
// that move, select or edit (arrows, Home/End, Delete, Ctrl+A…) work as in any
// field; a paste is refused.
class DecimalKeyFilter final : public QObject
{
    Q_OBJECT
public:
    static void attach(QLineEdit *edit);
    // Attach with the point test made on another edit's text.
    static void attach(QLineEdit *edit, const QLineEdit *pointSource);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DecimalKeyFilter(QLineEdit *edit, const QLineEdit *pointSource);
    const QLineEdit *m_pointSource;
};

} // namespace vxr
