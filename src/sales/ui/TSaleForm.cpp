#include "TSaleForm.h"

#include "ui_TSaleForm.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace vxr {

TSaleForm::TSaleForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TSaleForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TSaleForm"));
    // Brand and category come from the lists, every store on show is offered,
    // and away from the card Enter adds the item.
    m_entry = new ItemEntryBehaviour(*this, ctx,
                                     { .brandSource = BrandSource::Chosen, .enterAddsItem = true },
                                     nullptr, { ui->BitBtn1, ui->BitBtn2, ui->BitBtn5 });
    ui->BitBtn1->setDefault(true);

    connect(ui->BitBtn1, &QPushButton::clicked, this, &TSaleForm::BitBtn1Click);
    connect(ui->BitBtn7, &QPushButton::clicked, this, &TSaleForm::BitBtn7Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TSaleForm::BitBtn4Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TSaleForm::BitBtn3Click);
    connect(ui->BitBtn6, &QPushButton::clicked, this, &TSaleForm::BitBtn6Click);
    connect(ui->BitBtn5, &QPushButton::clicked, this, &TSaleForm::BitBtn5Click);
}

TSaleForm::~TSaleForm() = default;

void TSaleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        m_entry->FormOnShow();
}

void TSaleForm::closeEvent(QCloseEvent *event)
{
    // Runs on every close: the close button, the close box, and the main window
    // closing the work windows, whether this window is showing or not.
    m_entry->SaleFormOnClose();
    QDialog::closeEvent(event);
}

void TSaleForm::BitBtn1Click()
{
    if (m_entry->loadMember())
        ui->ComboBox1->setFocus();
}

void TSaleForm::BitBtn7Click()
{
    close();
}

void TSaleForm::BitBtn4Click()
{
    if (m_entry->addItem())
        ui->BitBtn5->setFocus();
}

void TSaleForm::BitBtn3Click()
{
    m_entry->deleteLine();
}

void TSaleForm::BitBtn6Click()
{
    m_entry->giveUp();
}

void TSaleForm::BitBtn5Click()
{
    m_entry->pay();
}

} // namespace vxr
