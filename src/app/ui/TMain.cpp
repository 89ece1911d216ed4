#include "TMain.h"

#include "Pictures.h"
#include "TLoginForm.h"
#include "admin/ui/TAboutUS.h"
#include "admin/ui/TModiPwdForm.h"
#include "app/WindowRegistry.h"
#include "data/ShopSettings.h"
#include "ui_TMain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>

namespace vxr {

const QUrl TMain::PublishSite(QStringLiteral("https://info.vexaro.example/"));
const QUrl TMain::UpgradePage(QStringLiteral("https://www.vexaro.example/UpDate/Member.asp"));

TMain::TMain(WindowRegistry &registry, QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TMain>())
    , m_registry(registry)
{
    ui->setupUi(this);
    // Minimise, but neither maximise nor resize: the window takes the screen itself.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    ui->BtnConsume->setIcon(pictures::commandIcon(pictures::Glyph::Consume));
    ui->BtnModiPwd->setIcon(pictures::commandIcon(pictures::Glyph::Password));
    ui->BtnLocked->setIcon(pictures::commandIcon(pictures::Glyph::Lock));
    ui->BtnPublish->setIcon(pictures::commandIcon(pictures::Glyph::Publish));
    ui->BtnUpgrade->setIcon(pictures::commandIcon(pictures::Glyph::Upgrade));
    ui->BtnAbout->setIcon(pictures::commandIcon(pictures::Glyph::About));
    ui->BtnExit->setIcon(pictures::commandIcon(pictures::Glyph::Exit));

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

    connect(ui->BtnConsume, &QToolButton::clicked, this, &TMain::BtnConsumeClick);
    connect(ui->MnuConsume, &QAction::triggered, this, &TMain::BtnConsumeClick);
    connect(ui->BtnModiPwd, &QToolButton::clicked, this, &TMain::BtnModiPwdClick);
    connect(ui->MnuModiPwd, &QAction::triggered, this, &TMain::BtnModiPwdClick);
    connect(ui->BtnLocked, &QToolButton::clicked, this, &TMain::BtnLockedClick);
    connect(ui->MnuLocked, &QAction::triggered, this, &TMain::BtnLockedClick);
    connect(ui->BtnPublish, &QToolButton::clicked, this, &TMain::AddInternetInfoClick);
    connect(ui->MnuPublish, &QAction::triggered, this, &TMain::AddInternetInfoClick);
    connect(ui->BtnUpgrade, &QToolButton::clicked, this, &TMain::UpdateSoftClick);
    connect(ui->MnuUpgrade, &QAction::triggered, this, &TMain::UpdateSoftClick);
    connect(ui->BtnAbout, &QToolButton::clicked, this, &TMain::AboutUSInfo);
    connect(ui->MnuAbout, &QAction::triggered, this, &TMain::AboutUSInfo);
    connect(ui->BtnExit, &QToolButton::clicked, this, &TMain::ExitOnClick);
    connect(ui->MnuExit, &QAction::triggered, this, &TMain::ExitOnClick);

    FormCreate();
}

TMain::~TMain() = default;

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

void TMain::MainOnShow()
{
    // The whole screen width and its height less 30, frame included, at the top left.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize frame = frameGeometry().size() - geometry().size();
        setFixedSize(area.width() - frame.width(), area.height() - 30 - frame.height());
        move(area.topLeft());
    }
    m_panels[1]->setText(texts::Greeting);
    setWindowTitle(texts::ProductTitle);
    // The publishing page is reached from the menu only; the buttons after it close up.
    ui->BtnPublish->hide();
    ui->ToolBar1->layout()->activate();
}

void TMain::MainClose()
{
    m_registry.endProgram(0);
}

void TMain::BtnConsumeClick()
{
    m_registry.CloseWorkWindows();
    m_registry.openConsumptionWindow();
}

void TMain::BtnModiPwdClick()
{
    TModiPwdForm form(
        m_registry.context(), [this] { m_registry.CloseWorkWindows(); },
        [this] { m_registry.endProgram(0); }, this);
    form.exec();
}

void TMain::BtnLockedClick()
{
    m_registry.CloseWorkWindows();
    hide();
    m_registry.login().show();
}

void TMain::AddInternetInfoClick()
{
    m_registry.openUrl(PublishSite);
}

void TMain::UpdateSoftClick()
{
    m_registry.openUrl(UpgradePage);
}

void TMain::AboutUSInfo()
{
    TAboutUS about(this);
    about.exec();
}

void TMain::ExitOnClick()
{
    close();
}

} // namespace vxr
