#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutUS;
}

namespace vxr {

// The product title, version, rights notice and how to reach the maker.
class TAboutUS final : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutUS(QWidget *parent = nullptr);
    ~TAboutUS() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TAboutUS> ui;
};

} // namespace vxr
