#include "DialogKeys.h"

#include "FocusEvents.h"
#include "data/InputChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace vxr {

namespace {

const char *const kLimitProperty = "vxrTypingLimit";

// Watches the whole window: key presses reach the filter of the object they are
// sent to, so the window's filter sees those sent to the window and the
// application-wide lookup finds the focused button.
class EnterOnButton final : public QObject
{
public:
    explicit EnterOnButton(QWidget *window) : QObject(window), m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || button->window() != m_window)
            return false;
        if (!isEnterKey(static_cast<QKeyEvent *>(event)))
            return false;
        if (button->isEnabled() && button->isVisible())
            button->click();
        return true;
    }

private:
    QWidget *m_window;
};

class EscapeIgnored final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    }
};

// A typing limit counted in characters. Text the program sets is not validated
// by Qt, so it is never cut.
class CharacterLimit final : public QValidator
{
public:
    CharacterLimit(int limit, QObject *parent) : QValidator(parent), m_limit(limit) { }

    State validate(QString &input, int &) const override
    {
        if (characterCount(input) > m_limit)
            return Invalid;
        for (QChar c : std::as_const(input)) {
            if (isControlCharacter(c))
                return Invalid;
        }
        return Acceptable;
    }

private:
    int m_limit;
};

} // namespace

void pressFocusedButtonOnEnter(QWidget *window)
{
    new EnterOnButton(window);
}

void ignoreEscape(QWidget *window)
{
    window->installEventFilter(new EscapeIgnored(window));
}

void limitTypingByCharacters(QWidget *window)
{
    constexpr int Unlimited = 32767;
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (edit->validator())
            continue;
        const int limit = edit->maxLength();
        edit->setMaxLength(Unlimited);
        edit->setValidator(new CharacterLimit(limit, edit));
        edit->setProperty(kLimitProperty, limit);
    }
}

int typingLimit(const QLineEdit *edit)
{
    const QVariant limit = edit->property(kLimitProperty);
    return limit.isValid() ? limit.toInt() : edit->maxLength();
}

} // namespace vxr
