/*
 * Shows the about dialog. The constructor fixes its size and sets the side picture once. Each
 * showing runs FormShow after the base show, which sets the product title and the version text.
 */
#include "TAboutUS.h"

#include "VxrVersion.h"
#include "data/Texts.h"
#include "ui_TAboutUS.h"
#include "widgets/Pictures.h"
#include "widgets/WindowFrames.h"

namespace vxr {

TAboutUS::TAboutUS(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutUS>())
{
    ui->setupUi(this);
    fixWindowSize(this, QSize(482, 313));
    ui->Image1->setPixmap(pictures::sidePanel(ui->Image1->size()));
}

TAboutUS::~TAboutUS() = default;

void TAboutUS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TAboutUS::FormShow()
{
    ui->Label1->setText(texts::ProductTitle);
    // The same version as vxr-member --version.
    ui->Label2->setText(QStringLiteral("单机版  V") + ProgramVersion);
}

} // namespace vxr
