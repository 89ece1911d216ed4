/*
 * Shows a frameless 580 by 432 start-up picture centred on the primary screen. A single-shot 1800
 * ms timer starts when the picture is shown; when it fires the picture hides and emits finished.
 * m_done keeps a later show from starting the timer again.
 */
#include "Tzephlon.h"

#include "data/Texts.h"
#include "ui_Tzephlon.h"
#include "widgets/Pictures.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace vxr {

Tzephlon::Tzephlon(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      Timer1(new QTimer(this)),
      ui(std::make_unique<Ui::Tzephlon>())
{
    ui->setupUi(this);
    setWindowTitle(texts::ApplicationTitle);
    setFixedSize(580, 432);
    ui->Image1->setPixmap(pictures::splash(size()));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1800);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Tzephlon::Timer1Timer);
}

Tzephlon::~Tzephlon() = default;

void Tzephlon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_done)
        Timer1->start();
}

void Tzephlon::Timer1Timer()
{
    Timer1->stop();
    m_done = true;
    hide();
    Q_EMIT finished();
}

} // namespace vxr
