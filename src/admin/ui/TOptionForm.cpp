/*
 * Runs the settings window, which has tabs for basic settings, receipt text and printing, till
 * printer choices, and seven list grids. Each grid is a ListTableModel attached to a
 * ListNavigator. On a non-spontaneous show, OptoinFormOnShow fills the controls from the context's
 * shop settings, the stored sales mode, the program settings and the till printer settings, then
 * loads the lists. BitBtn1Click saves the basic settings, and BitBtn2Click saves the receipt and
 * till printer settings. A refused save moves the focus to the field its SettingsPlace names.
 */
#include "TOptionForm.h"

#include "ListNavigator.h"
#include "admin/ListTableModel.h"
#include "admin/SettingsStore.h"
#include "data/AppContext.h"
#include "data/Messages.h"
#include "data/ProgramSettings.h"
#include "data/ShopSettings.h"
#include "till/TillPrinterSettings.h"
#include "ui_TOptionForm.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QPrinterInfo>
#include <QShowEvent>

#include <stdexcept>

namespace vxr {

TOptionForm::TOptionForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TOptionForm>()), m_ctx(ctx)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TOptionForm"));
    fixWindowSize(this, QSize(640, 470));
    // Esc would close the window over typed settings and rows in edit.
    applyKeyboardRules(this, false);
    // The first opening shows the basic settings; later ones the page last shown.
    ui->PageControl1->setCurrentWidget(ui->TabSheet6);
    DecimalKeyFilter::attachMoney(ui->edtTopUpLimit, m_ctx.messages);

    // The loop below runs to m_lists.size() and pairs entry i with m_lists[i], so this table needs
    // one entry per list, in the same order.
    const std::tuple<ShopList, QTableView *, ListNavigator *> grids[] = {
        { ShopList::Assistants, ui->DBGrid2, ui->DBNavigator2 },
        { ShopList::Stores, ui->DBGrid3, ui->DBNavigator3 },
        { ShopList::Brands, ui->DBGrid4, ui->DBNavigator4 },
        { ShopList::Categories, ui->DBGrid5, ui->DBNavigator5 },
        { ShopList::Discounts, ui->DBGrid6, ui->DBNavigator6 },
        { ShopList::Operators, ui->DBGrid1, ui->DBNavigator1 },
        { ShopList::Tenders, ui->DBGrid7, ui->DBNavigator7 },
    };
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const auto &[list, grid, navigator] = grids[i];
        m_lists[i] = new ListTableModel(ctx.db, list, this);
        // Each navigator works its grid through the list model and reports through the context's
        // messages.
        navigator->attach(grid, m_lists[i], ctx.messages);
    }

    // The sales mode is re-read from the store whenever its page is shown, which drops any unsaved
    // choice of mode.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ui->PageControl1->currentWidget() == ui->TabSheet6)
            TabSheet6Show();
    });
    connect(ui->CheckBox2, &QCheckBox::clicked, this, &TOptionForm::CheckBox2Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TOptionForm::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TOptionForm::BitBtn2Click);
}

TOptionForm::~TOptionForm() = default;

void TOptionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        OptoinFormOnShow();
}

void TOptionForm::OptoinFormOnShow()
{
    const ShopSettings &s = m_ctx.settings;
    ui->Edit1->setText(QString::number(s.CashSeting));
    ui->Edit2->setText(QString::number(s.JifenSeting));
    guarded(m_ctx.messages, [this] {
        // Guarded on its own, so a failed read leaves this field as it was while the rest of the
        // window still fills.
        ui->edtTopUpLimit->setText(ProgramSettings(m_ctx.db).topUpConfirmLimit().toGeneralText());
    });
    (s.JifenModiYesOrNo == 1 ? ui->RadioButton1 : ui->RadioButton2)->setChecked(true);
    (s.JinEModiYesOrNo == 1 ? ui->RadioButton3 : ui->RadioButton4)->setChecked(true);
    ui->CheckBox1->setChecked(s.PrintYesOrNo == 1);
    (s.PrintBig == 1 ? ui->RadioButton5 : ui->RadioButton6)->setChecked(true);
    TabSheet6Show();
    ui->biaoti->setText(s.Biaoti);
    ui->piaowei1->setText(s.piaowei1);
    ui->piaowei2->setText(s.piaowei2);
    ui->piaowei3->setText(s.piaowei3);
    ui->piaowei4->setText(s.piaowei4);
    ui->piaowei5->setText(s.piaowei5);
    ShowTillPrinters();
    // All lists load in one guarded call: a failure stops the loads still to come.
    guarded(m_ctx.messages, [this] {
        for (ListTableModel *list : m_lists)
            list->load();
    });
}

void TOptionForm::TabSheet6Show()
{
    QString mode;
    if (!guarded(m_ctx.messages,
                 [&] { mode = SettingsStore(m_ctx.db, m_ctx.settings).storedSalesMode(); }))
        return;
    QRadioButton *chosen = nullptr;
    // "1", "2" and "3" each pick a radio button. Any other value, such as the "0" saved when the
    // box is clear, clears CheckBox2 and hides the mode group.
    if (mode == QLatin1String("1"))
        chosen = ui->rbSingle;
    else if (mode == QLatin1String("2"))
        chosen = ui->rbTwoFunc;
    else if (mode == QLatin1String("3"))
        chosen = ui->rbOtherFunc;
    ui->CheckBox2->setChecked(chosen != nullptr);
    ui->GroupBox6->setVisible(chosen != nullptr);
    if (chosen)
        chosen->setChecked(true);
}

void TOptionForm::CheckBox2Click()
{
    if (!ui->CheckBox2->isChecked()) {
        ui->GroupBox6->hide();
        return;
    }
    ui->GroupBox6->show();
    // Ticking the box starts on rbSingle, which saves as "1".
    ui->rbSingle->setChecked(true);
}

void TOptionForm::BitBtn1Click()
{
    BasicSettingsEntry entry;
    entry.cashSeting = ui->Edit1->text();
    entry.jifenSeting = ui->Edit2->text();
    entry.topUpConfirmLimit = ui->edtTopUpLimit->text();
    entry.pointsEditable = ui->RadioButton1->isChecked();
    entry.priceEditable = ui->RadioButton3->isChecked();
    // These codes mirror the ones TabSheet6Show reads, so a saved mode shows the same way when the
    // window opens again.
    if (!ui->CheckBox2->isChecked())
        entry.salesMode = QStringLiteral("0");
    else if (ui->rbTwoFunc->isChecked())
        entry.salesMode = QStringLiteral("2");
    else if (ui->rbOtherFunc->isChecked())
        entry.salesMode = QStringLiteral("3");
    else
        entry.salesMode = QStringLiteral("1");

    const bool saved = guardedAt<SettingsPlace>(
            m_ctx.messages, [&] { SettingsStore(m_ctx.db, m_ctx.settings).saveBasic(entry); },
            [this](SettingsPlace place) {
                // Any field other than these two focuses the top-up limit.
                if (place.field == SettingsField::CashSeting)
                    ui->Edit1->setFocus();
                else if (place.field == SettingsField::JifenSeting)
                    ui->Edit2->setFocus();
                else
                    ui->edtTopUpLimit->setFocus();
            });
    if (saved)
        m_ctx.messages.info(QStringLiteral("设置成功!"));
}

void TOptionForm::BitBtn2Click()
{
    ReceiptSettings receipt;
    receipt.autoPrint = ui->CheckBox1->isChecked();
    // RadioButton5 saves 1, matching how a PrintBig of 1 checks RadioButton5 on show.
    receipt.paperWidth = ui->RadioButton5->isChecked() ? 1 : 2;
    receipt.title = ui->biaoti->text();
    QLineEdit *const footers[] = { ui->piaowei1, ui->piaowei2, ui->piaowei3, ui->piaowei4,
                                   ui->piaowei5 };
    // The loop runs to receipt.footers.size(), so the footers array needs that many edits.
    // place.footer indexes the same array when a footer is refused.
    for (size_t i = 0; i < receipt.footers.size(); ++i)
        receipt.footers[i] = footers[i]->text();

    const bool saved = guardedAt<SettingsPlace>(
            m_ctx.messages, [&] { SettingsStore(m_ctx.db, m_ctx.settings).saveReceipt(receipt); },
            [&](SettingsPlace place) {
                (place.field == SettingsField::Title ? ui->biaoti : footers[place.footer])
                        ->setFocus();
            });
    // The && short-circuits, so the till printer settings are saved only after the receipt is, and
    // the message needs both saves.
    if (saved && SaveTillPrinters())
        m_ctx.messages.info(QStringLiteral("设置成功！"));
}

void TOptionForm::ShowTillPrinters()
{
    const TillPrinterSettings till = TillPrinterSettings::load();
    ui->cb_TagPrinter->clear();
    // The empty data matches an empty tagPrinter, so that setting selects this default entry.
    ui->cb_TagPrinter->addItem(QStringLiteral("默认打印机"), QString());
    QStringList printers = QPrinterInfo::availablePrinterNames();
    // A printer that is away for the moment stays chosen.
    if (!till.tagPrinter.isEmpty() && !printers.contains(till.tagPrinter))
        printers << till.tagPrinter;
    for (const QString &printer : std::as_const(printers))
        ui->cb_TagPrinter->addItem(printer, printer);
    // findData gives -1 when nothing matches, which leaves the combo blank. The tag size below
    // works the same way.
    ui->cb_TagPrinter->setCurrentIndex(ui->cb_TagPrinter->findData(till.tagPrinter));
    ui->cb_TagSize->clear();
    for (TagSize size : TagLayout::sizes())
        ui->cb_TagSize->addItem(TagLayout::sizeName(size), QVariant::fromValue(int(size)));
    ui->cb_TagSize->setCurrentIndex(ui->cb_TagSize->findData(int(till.tagSize)));
    ui->cb_DrawerOnReceipt->setChecked(till.drawerOnReceiptPrinter);
}

bool TOptionForm::SaveTillPrinters()
{
    TillPrinterSettings till;
    till.tagPrinter = ui->cb_TagPrinter->currentData().toString();
    // Blank current data converts to 0.
    till.tagSize = TagSize(ui->cb_TagSize->currentData().toInt());
    till.drawerOnReceiptPrinter = ui->cb_DrawerOnReceipt->isChecked();
    // A failed save is reported with the exception's text, and the caller then shows no success
    // message.
    try {
        till.save();
    } catch (const std::exception &e) {
        m_ctx.messages.info(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

} // namespace vxr
