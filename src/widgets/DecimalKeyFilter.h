#pragma once

#include <QObject>

class QLineEdit;

namespace vxr {

class Messages;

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
    // Attach to an edit where a person types money: to the cent. A key that
    // would give the amount a third decimal is discarded and said in words.
    static void attachMoney(QLineEdit *edit, Messages &messages);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DecimalKeyFilter(QLineEdit *edit, const QLineEdit *pointSource, Messages *messages);
    // True when the key may go into the edit; says why when it may not.
    bool keepsCents(const QLineEdit *edit, const QString &typed) const;

    const QLineEdit *m_pointSource;
    Messages *m_messages; // money edits only
};

} // namespace vxr
