#pragma once

#include <QWidget>

#include <memory>

class QTimer;

namespace Ui {
class Tzephlon;
}

namespace vxr {

// The start-up picture. It shows for a moment, once, then hands over to the
// login window. The timer runs from the moment the picture is on screen.
class Tzephlon final : public QWidget
{
    Q_OBJECT
public:
    explicit Tzephlon(QWidget *parent = nullptr);
    ~Tzephlon() override;

    QTimer *Timer1;

Q_SIGNALS:
    // The picture has been shown long enough; the login window follows.
    void finished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer1Timer();

    std::unique_ptr<Ui::Tzephlon> ui;
    bool m_done = false;
};

} // namespace vxr
