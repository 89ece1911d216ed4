#include "TMain.h"

#include "data/Texts.h"
#include "ui_TMain.h"
#include "widgets/DialogKeys.h"
#include "widgets/Pictures.h"
#include "widgets/WindowFrames.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>

namespace vxr {

namespace {

struct CommandPlace
{
    MainCommand command;
    const char *button;
    const char *menuItem;
    pictures::Glyph glyph;
    bool closesWorkWindows;
};

// The command table: tool bar and menu in this order; the consumption, member,
// top-up, redemption, settings and lock commands close the work windows first.
// The settings command asks first whether the operator may open it, so its
// handler closes them itself.
const CommandPlace kCommands[] = {
    { MainCommand::CreateCard, "BtnCreateMemCard", "MnuCreateMemCard", pictures::Glyph::CreateCard,
      true },
    { MainCommand::Consume, "BtnConsume", "MnuConsume", pictures::Glyph::Consume, true },
    { MainCommand::Query, "BtnQuery", "MnuQuery", pictures::Glyph::Query, true },
    { MainCommand::Member, "BitBtn1", "MnuMember", pictures::Glyph::Member, true },
    { MainCommand::TopUp, "BtnAdd", "N1", pictures::Glyph::TopUp, true },
    { MainCommand::Redeem, "BtnDuiFen", "MnuDuiFen", pictures::Glyph::Redeem, true },
    { MainCommand::Products, "BtnProducts", "MnuProducts", pictures::Glyph::Products, false },
    { MainCommand::Statistics, "BtnStatistics", "MnuStatistics", pictures::Glyph::Statistics,
      false },
    { MainCommand::Settings, "BtnSetting", "MnuSetting", pictures::Glyph::Settings, false },
    { MainCommand::ModiPwd, "BtnModiPwd", "MnuModiPwd", pictures::Glyph::Password, false },
    { MainCommand::Locked, "BtnLocked", "MnuLocked", pictures::Glyph::Lock, true },
    { MainCommand::Publish, "BtnPublish", "MnuPublish", pictures::Glyph::Publish, false },
    { MainCommand::Upgrade, "BtnUpgrade", "MnuUpgrade", pictures::Glyph::Upgrade, false },
    { MainCommand::About, "BtnAbout", "MnuAbout", pictures::Glyph::About, false },
    { MainCommand::Exit, "BtnExit", "MnuExit", pictures::Glyph::Exit, false },
};

const CommandPlace &placeOf(MainCommand command)
{
    return kCommands[int(command)];
}

// F10 takes the keyboard to the menu bar, as on the shop's usual desktop: the
// first command is highlighted, Left and Right move, Enter or Space runs the
// command, Esc goes back to where the operator was.
class MenuBarKeys final : public QObject
{
public:
    explicit MenuBarKeys(QMenuBar *bar) : QObject(bar), m_bar(bar)
    {
        bar->installEventFilter(this);
        auto *key = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
        key->setObjectName(QStringLiteral("OpenMenuBar"));
        connect(key, &QShortcut::activated, this, &MenuBarKeys::open);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            m_bar->setActiveAction(nullptr);
            m_bar->setFocusPolicy(Qt::NoFocus);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !m_bar->activeAction())
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
            move(-1);
            return true;
        case Qt::Key_Right:
            move(+1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Down: {
            QAction *chosen = m_bar->activeAction();
            if (QMenu *menu = chosen->menu()) {
                // The drop-down takes the keyboard from here.
                menu->popup(m_bar->mapToGlobal(m_bar->actionGeometry(chosen).bottomLeft()));
                return true;
            }
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down)
                return true;
            leave();
            chosen->trigger();
            return true;
        }
        case Qt::Key_Escape:
        case Qt::Key_F10:
            leave();
            return true;
        default:
            return false;
        }
    }

private:
    QList<QAction *> commands() const
    {
        QList<QAction *> shown;
        for (QAction *action : m_bar->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                shown << action;
        }
        return shown;
    }

    void open()
    {
        const QList<QAction *> shown = commands();
        if (shown.isEmpty())
            return;
        m_returnTo = QApplication::focusWidget();
        m_bar->setFocusPolicy(Qt::StrongFocus);
        m_bar->setFocus(Qt::MenuBarFocusReason);
        m_bar->setActiveAction(shown.first());
    }

    void move(int step)
    {
        const QList<QAction *> shown = commands();
        if (shown.isEmpty())
            return;
        const qsizetype at = shown.indexOf(m_bar->activeAction());
        m_bar->setActiveAction(shown.at((at + step + shown.size()) % shown.size()));
    }

    void leave()
    {
        m_bar->setActiveAction(nullptr);
        m_bar->setFocusPolicy(Qt::NoFocus);
        if (m_returnTo)
            m_returnTo->setFocus(Qt::MenuBarFocusReason);
        else
            m_bar->clearFocus();
    }

    QMenuBar *m_bar;
    QPointer<QWidget> m_returnTo;
};

} // namespace

const QUrl TMain::PublishSite(QStringLiteral("https://info.vexaro.example/"));
const QUrl TMain::UpgradePage(QStringLiteral("https://www.vexaro.example/UpDate/Member.asp"));

TMain::TMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMain>())
{
    ui->setupUi(this);
    // Minimise, but neither maximise nor resize: the window takes the screen itself.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    pressFocusedButtonOnEnter(this);
    new MenuBarKeys(ui->MainMenu1);
    // The window takes the screen itself; nothing to resize with.
    ui->StatusBar1->setSizeGripEnabled(false);

    for (const CommandPlace &place : kCommands) {
        button(place.command)->setIcon(pictures::commandIcon(place.glyph));
        button(place.command)->hide();
        menuItem(place.command)->setVisible(false);
    }

    const int panelWidths[] = { 50, 500, 200, 50 };
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(ui->StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(panelWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        ui->StatusBar1->addWidget(panel);
        m_panels[size_t(i)] = panel;
    }
    m_database = new QLabel(ui->StatusBar1);
    m_database->setObjectName(QStringLiteral("StatusDatabase"));
    ui->StatusBar1->addPermanentWidget(m_database);

    const std::pair<QToolButton *, void (TMain::*)()> buttons[] = {
        { ui->BtnCreateMemCard, &TMain::BtnCreateMemCardClick },
        { ui->BtnConsume, &TMain::BtnConsumeClick },
        { ui->BtnQuery, &TMain::BtnQueryClick },
        { ui->BitBtn1, &TMain::BtnAddMoneyClick },
        { ui->BtnAdd, &TMain::BtnAddClick },
        { ui->BtnDuiFen, &TMain::BtnDuiFenClick },
        { ui->BtnProducts, &TMain::ProOnClick },
        { ui->BtnStatistics, &TMain::BtnStatisticsClick },
        { ui->BtnSetting, &TMain::BtnSettingClick },
        { ui->BtnModiPwd, &TMain::BtnModiPwdClick },
        { ui->BtnLocked, &TMain::BtnLockedClick },
        { ui->BtnPublish, &TMain::AddInternetInfoClick },
        { ui->BtnUpgrade, &TMain::UpdateSoftClick },
        { ui->BtnAbout, &TMain::AboutUSInfo },
        { ui->BtnExit, &TMain::ExitOnClick },
    };
    for (const auto &[b, handler] : buttons)
        connect(b, &QToolButton::clicked, this, handler);
    const std::pair<QAction *, void (TMain::*)()> items[] = {
        { ui->MnuCreateMemCard, &TMain::BtnCreateMemCardClick },
        { ui->MnuConsume, &TMain::BtnConsumeClick },
        { ui->MnuQuery, &TMain::BtnQueryClick },
        { ui->MnuMember, &TMain::BtnAddMoneyClick },
        { ui->N1, &TMain::N1Click },
        { ui->MnuDuiFen, &TMain::BtnDuiFenClick },
        { ui->MnuProducts, &TMain::ProOnClick },
        { ui->MnuStatistics, &TMain::BtnStatisticsClick },
        { ui->MnuSetting, &TMain::BtnSettingClick },
        { ui->MnuModiPwd, &TMain::BtnModiPwdClick },
        { ui->MnuLocked, &TMain::BtnLockedClick },
        { ui->MnuPublish, &TMain::AddInternetInfoClick },
        { ui->MnuUpgrade, &TMain::UpdateSoftClick },
        { ui->MnuAbout, &TMain::AboutUSInfo },
        { ui->MnuExit, &TMain::ExitOnClick },
    };
    for (const auto &[item, handler] : items)
        connect(item, &QAction::triggered, this, handler);

    // Exit is the window's own: it closes the window, whose close handler ends
    // the program.
    button(MainCommand::Exit)->show();
    menuItem(MainCommand::Exit)->setVisible(true);

    FormCreate();
}

TMain::~TMain() = default;

QToolButton *TMain::button(MainCommand command) const
{
    return findChild<QToolButton *>(QLatin1String(placeOf(command).button));
}

QAction *TMain::menuItem(MainCommand command) const
{
    return findChild<QAction *>(QLatin1String(placeOf(command).menuItem));
}

bool TMain::closesWorkWindows(MainCommand command)
{
    return placeOf(command).closesWorkWindows;
}

void TMain::setCommand(MainCommand command, std::function<void()> handler)
{
    const bool offered = bool(handler);
    m_handlers[size_t(command)] = std::move(handler);
    // The publishing page is reached from the menu only.
    button(command)->setVisible(offered && command != MainCommand::Publish);
    menuItem(command)->setVisible(offered);
}

void TMain::setCloseWorkWindows(std::function<void()> closeWorkWindows)
{
    m_closeWorkWindows = std::move(closeWorkWindows);
}

void TMain::setCloseHandler(std::function<void()> handler)
{
    m_closeHandler = std::move(handler);
}

QAction *TMain::addMenuCommand(const QString &objectName, const QString &caption,
                               std::function<void()> handler)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, std::move(handler));
    if (!m_tools) {
        m_tools = new QMenu(QStringLiteral("【工具】"), this);
        m_tools->setObjectName(QStringLiteral("MnuToolsMenu"));
        m_tools->menuAction()->setObjectName(QStringLiteral("MnuTools"));
        ui->MainMenu1->insertMenu(ui->MnuExit, m_tools);
    }
    m_tools->addAction(action);
    return action;
}

QAction *TMain::addStockCommand(const QString &objectName, const QString &caption,
                                std::function<void()> handler)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, std::move(handler));
    if (!m_stock) {
        m_stock = new QMenu(QStringLiteral("【库存】"), this);
        m_stock->setObjectName(QStringLiteral("MnuStockMenu"));
        m_stock->menuAction()->setObjectName(QStringLiteral("MnuStock"));
        ui->MainMenu1->insertMenu(m_tools ? m_tools->menuAction() : ui->MnuExit, m_stock);
    }
    m_stock->addAction(action);
    return action;
}

void TMain::showNotice(const QString &text, const QString &detail)
{
    QLabel *panel = m_panels[2];
    panel->setText(text);
    panel->setToolTip(detail);
    panel->setAccessibleDescription(detail);
}

void TMain::showDatabase(const QString &text, const QString &detail)
{
    m_database->setText(text);
    m_database->setToolTip(detail);
    m_database->setAccessibleDescription(detail);
}

void TMain::run(MainCommand command)
{
    const std::function<void()> &handler = m_handlers[size_t(command)];
    if (!handler)
        return;
    if (closesWorkWindows(command) && m_closeWorkWindows)
        m_closeWorkWindows();
    handler();
}

void TMain::FormCreate()
{
    move(x(), 0);
}

void TMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    MainOnShow();
}

void TMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    MainClose();
}

void TMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The backdrop is drawn for the size it fills.
    if (ui->Image1->size().isValid() && !ui->Image1->size().isEmpty())
        ui->Image1->setPixmap(pictures::background(ui->Image1->size()));
}

void TMain::placeOnScreen()
{
    // The whole screen width and its height less 30, frame included, at the top
    // left, within the screen's available area. Until the window manager has
    // framed the window its frame may read as anything, even less than nothing
    // (a window of 2559×1987 on 1280×1024); such a frame counts as none.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    m_placedFrame = frameAround();
    setFixedSize(screenFillingClientArea(screen->geometry(), available, m_placedFrame, 30).size());
    move(available.topLeft());
}

QMargins TMain::frameAround() const
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return { client.left() - frame.left(), client.top() - frame.top(),
             frame.right() - client.right(), frame.bottom() - client.bottom() };
}

bool TMain::event(QEvent *event)
{
    // A window manager frames the window after it is shown; by the time it is
    // active the frame is known, and the window is placed again to fit it.
    if (event->type() == QEvent::WindowActivate && m_placeWhenActive) {
        m_placeWhenActive = false;
        placeOnScreen();
    }
    const bool handled = QMainWindow::event(event);
    // The frame may become known only later (a fresh desktop session): the
    // window is placed again while its frame differs from the one it was
    // placed with, a few times at most.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible()
        && m_placingsLeft > 0 && frameAround() != m_placedFrame) {
        --m_placingsLeft;
        placeOnScreen();
    }
    return handled;
}

void TMain::MainOnShow()
{
    m_placingsLeft = 3;
    placeOnScreen();
    m_placeWhenActive = true;
    m_panels[1]->setText(texts::Greeting);
    setWindowTitle(texts::ProductTitle);
    // The publishing page is reached from the menu only; the buttons after it close up.
    ui->BtnPublish->hide();
    ui->ToolBar1->layout()->activate();
}

void TMain::MainClose()
{
    if (m_closeHandler)
        m_closeHandler();
}

void TMain::ExitOnClick()
{
    close();
}

} // namespace vxr
