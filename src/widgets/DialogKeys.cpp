#include "DialogKeys.h"

#include "FocusEvents.h"
#include "data/InputChecks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

#include <algorithm>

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

// The first characters of a text that fit into room characters (a surrogate
// pair is one character and is never split).
QString firstCharacters(const QString &text, int room)
{
    int end = 0;
    for (int taken = 0; end < text.size() && taken < room; ++taken)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

// A paste into a one-line edit with a typing limit: what fits goes in, the rest
// is left out, as in the memos (the limit alone would refuse the whole paste).
// Line breaks and tabs become blanks; other control characters are dropped.
class PasteFitting final : public QObject
{
public:
    explicit PasteFitting(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
                return false;
            paste(QClipboard::Clipboard);
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton
                || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            paste(QClipboard::Selection);
            return true;
        case QEvent::ContextMenu:
            showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        default:
            return false;
        }
    }

private:
    void paste(QClipboard::Mode mode) const
    {
        if (m_edit->isReadOnly())
            return;
        QString text;
        QString clip = QGuiApplication::clipboard()->text(mode);
        while (clip.endsWith(QLatin1Char('\n')) || clip.endsWith(QLatin1Char('\r')))
            clip.chop(1);
        for (QChar c : std::as_const(clip)) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                text += QLatin1Char(' ');
            else if (!isControlCharacter(c))
                text += c;
        }
        const int kept = characterCount(m_edit->text()) - characterCount(m_edit->selectedText());
        m_edit->insert(firstCharacters(text, std::max(0, typingLimit(m_edit) - kept)));
    }

    void showMenu(const QPoint &at)
    {
        QPointer<QMenu> menu = m_edit->createStandardContextMenu();
        for (QAction *action : menu->actions()) {
            if (action->objectName() == QLatin1String("edit-paste")) {
                action->disconnect();
                connect(action, &QAction::triggered, this,
                        [this] { paste(QClipboard::Clipboard); });
            }
        }
        menu->exec(at);
        delete menu;
    }

    QLineEdit *m_edit;
};

// Sends the characters typed on a button to an edit, as the start of a new text there.
class TypingStartsOver final : public QObject
{
public:
    TypingStartsOver(QAbstractButton *button, QLineEdit *edit) : QObject(button), m_edit(edit)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace || !isTypedKey(key) || !m_edit || !m_edit->isEnabled())
            return false;
        m_edit->clear();
        m_edit->setFocus(Qt::OtherFocusReason);
        QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                        key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(m_edit, &typed);
        return true;
    }

private:
    QPointer<QLineEdit> m_edit;
};

} // namespace

void typingStartsOverIn(QAbstractButton *button, QLineEdit *edit)
{
    new TypingStartsOver(button, edit);
}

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
        new PasteFitting(edit);
    }
}

int typingLimit(const QLineEdit *edit)
{
    const QVariant limit = edit->property(kLimitProperty);
    return limit.isValid() ? limit.toInt() : edit->maxLength();
}

} // namespace vxr
