/*
 * Dialog that lists products in a grid, each row with a spin box for its number of tags, shows a
 * preview of the current row's tag, and prints either the selected rows or every row. The
 * constructor fills the grid from the product list, which stays in m_products in the same order,
 * so a grid row number indexes that list directly. Moving the current cell redraws the preview.
 * The event filter and the spin-box signals tie each box back to its row, so editing a count also
 * makes that row current and selected. Printing reads the counts from the boxes, lays the tags out
 * through TagPrinter, and hands the runs to the print hook.
 */
#include "TTagPrintForm.h"

#include "data/AppContext.h"
#include "data/Messages.h"
#include "data/Refusal.h"
#include "data/ShopSettings.h"
#include "ui_TTagPrintForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>
#include <QSpinBox>

#include <algorithm>
#include <stdexcept>

namespace vxr {

namespace {

// Column indices of the grid; ColumnCount follows the last column, so its value is the number of
// columns.
enum Column { Code, Name, Price, Copies, ColumnCount };

// The preview shows the label a little larger than life on a usual screen.
constexpr double kPreviewDpi = 150;

} // namespace

TTagPrintForm::TTagPrintForm(AppContext &ctx, const QList<TagProduct> &products, int current,
                             QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TTagPrintForm>()),
      m_ctx(ctx),
      m_products(products),
      m_settings(TillPrinterSettings::load()),
      m_printHook([](const QList<TagRun> &runs, const TillPrinterSettings &settings) {
          // Default hook: prints to the printer named in the settings, where an empty name means
          // the default printer. setPrintHook can replace it, and printRows reports whatever it
          // throws.
          TagPrinter::print(runs, settings.tagPrinter);
      })
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TTagPrintForm"));
    fixWindowSize(this, QSize(660, 420));
    // Esc keeps what was typed; 取消/关闭 close the window.
    applyKeyboardRules(this, false);
    ui->lblPrinter->setText(QStringLiteral("标签打印机：%1    标签尺寸：%2")
                                    .arg(m_settings.tagPrinter.isEmpty()
                                                 ? QStringLiteral("默认打印机")
                                                 : m_settings.tagPrinter,
                                         TagLayout::sizeName(m_settings.tagSize)));

    QTableWidget *grid = ui->DBGrid1;
    grid->setColumnCount(ColumnCount);
    grid->setHorizontalHeaderLabels({ QStringLiteral("编码"), QStringLiteral("产品名"),
                                      QStringLiteral("零售价"), QStringLiteral("份数") });
    grid->verticalHeader()->hide();
    // One row per product in the same order, so productAt and the preview can index m_products by
    // grid row.
    grid->setRowCount(int(m_products.size()));
    for (int row = 0; row < m_products.size(); ++row) {
        const TagProduct &p = m_products[row];
        grid->setItem(row, Code, new QTableWidgetItem(p.code));
        grid->setItem(row, Name, new QTableWidgetItem(p.name));
        grid->setItem(row, Price, new QTableWidgetItem(p.price.toFixed2()));
        auto *copies = new QSpinBox(grid);
        copies->setObjectName(QStringLiteral("copies%1").arg(row));
        // A screen reader says whose copies these are, not only "份数".
        copies->setAccessibleName(QStringLiteral("%1的份数").arg(p.name));
        copies->setRange(0, 999);
        // Negative counts start at 0, and the 0 to 999 range clamps larger ones: -3 shows 0 and
        // 1500 shows 999.
        copies->setValue(std::max(0, p.copies));
        grid->setCellWidget(row, Copies, copies);
        // The filter goes on the box and on every child it has at this point, because clicks and
        // keys reach the edit inside the box rather than the box itself; rowOfCopies maps either
        // one back to the row.
        copies->installEventFilter(this);
        for (QObject *inside : copies->findChildren<QObject *>())
            inside->installEventFilter(this);
        // Changing a count makes that row current and selected, so printing the selection then
        // includes it.
        connect(copies, &QSpinBox::valueChanged, this, [this, row] { chooseRow(row); });
    }
    grid->setColumnWidth(Code, 90);
    grid->setColumnWidth(Name, 150);
    grid->setColumnWidth(Price, 64);
    grid->setColumnWidth(Copies, 56);

    grid->installEventFilter(this);
    connect(grid, &QTableWidget::currentCellChanged, this, &TTagPrintForm::DBGrid1CurrentChanged);
    connect(ui->BtnPrintSelected, &QPushButton::clicked, this,
            &TTagPrintForm::BtnPrintSelectedClick);
    connect(ui->BtnPrintAll, &QPushButton::clicked, this, &TTagPrintForm::BtnPrintAllClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    if (!m_products.isEmpty()) {
        // The starting row is clamped into range: with 3 products, current 7 gives row 2 and -1
        // gives row 0. With no products, no row is chosen.
        grid->setCurrentCell(std::clamp(current, 0, int(m_products.size()) - 1), Code);
        grid->selectRow(grid->currentRow());
    }
    // Called directly so the preview matches the starting state even when no cell change fires, as
    // with an empty list, which leaves the preview blank.
    DBGrid1CurrentChanged();
}

TTagPrintForm::~TTagPrintForm() = default;

int TTagPrintForm::rowOfCopies(const QObject *object) const
{
    // Linear scan over all rows, run for every event the filter sees on a copies box or its
    // children.
    for (int row = 0; row < m_products.size(); ++row) {
        const QWidget *copies = ui->DBGrid1->cellWidget(row, Copies);
        if (copies
            && (object == copies || copies->isAncestorOf(qobject_cast<const QWidget *>(object))))
            return row;
    }
    return -1;
}

void TTagPrintForm::chooseRow(int row)
{
    QTableWidget *grid = ui->DBGrid1;
    // The current cell moves to the Code column only when the row differs, so re-choosing the
    // current row keeps its column and causes no redraw.
    if (grid->currentRow() != row)
        grid->setCurrentCell(row, Code);
    grid->selectRow(row);
}

bool TTagPrintForm::eventFilter(QObject *watched, QEvent *event)
{
    // tab holds the key code of any key press and 0 for other events, so the key comparisons below
    // match only key presses.
    const bool key = event->type() == QEvent::KeyPress;
    const int tab = key ? static_cast<QKeyEvent *>(event)->key() : 0;
    if (watched == ui->DBGrid1) {
        // From the list, Tab goes to the copies of the row chosen there.
        if (tab == Qt::Key_Tab && ui->DBGrid1->currentRow() >= 0) {
            ui->DBGrid1->cellWidget(ui->DBGrid1->currentRow(), Copies)->setFocus();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // Events from anything that is neither the grid nor a copies box pass on unchanged.
    const int row = rowOfCopies(watched);
    if (row < 0)
        return QDialog::eventFilter(watched, event);
    // Tab never goes on to another row's copies, which would make that row
    // the chosen one: on to printing, or back to the list.
    if (tab == Qt::Key_Tab || tab == Qt::Key_Backtab) {
        // interpretText commits the typed digits to value() before the focus leaves, so productAt
        // reads the number shown rather than the last committed one.
        if (auto *copies = qobject_cast<QSpinBox *>(ui->DBGrid1->cellWidget(row, Copies)))
            copies->interpretText();
        if (tab == Qt::Key_Tab)
            ui->BtnPrintSelected->setFocus(Qt::TabFocusReason);
        else
            ui->DBGrid1->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A click chooses the row but is not consumed, so the box still receives it.
        chooseRow(row);
    } else if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent *>(event))) {
        // Enter takes the count typed; the next Enter prints.
        if (auto *copies = qobject_cast<QSpinBox *>(ui->DBGrid1->cellWidget(row, Copies)))
            copies->interpretText();
        chooseRow(row);
        ui->BtnPrintSelected->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TagProduct TTagPrintForm::productAt(int row) const
{
    // Works on a copy of the stored product with copies replaced by the box's current value; a
    // missing box counts as 0. m_products itself is never updated.
    TagProduct product = m_products[row];
    const auto *copies = qobject_cast<const QSpinBox *>(ui->DBGrid1->cellWidget(row, Copies));
    product.copies = copies ? copies->value() : 0;
    return product;
}

void TTagPrintForm::DBGrid1CurrentChanged()
{
    const int row = ui->DBGrid1->currentRow();
    ui->lblPreview->clear();
    // No current row, or one outside the list, leaves the preview empty.
    if (row < 0 || row >= m_products.size())
        return;
    try {
        // Built from the shop title in the context settings and this till's tag size. At 150 dpi,
        // about 5.91 dots a millimetre, a 40 × 30 mm tag becomes a 236 × 177 pixel picture.
        const TagLayout tag =
                TagLayout::build(m_ctx.settings.Biaoti, m_products[row], m_settings.tagSize);
        ui->lblPreview->setPixmap(QPixmap::fromImage(TagPrinter::image(tag, kPreviewDpi)));
    } catch (const Refusal &refusal) {
        // A code the tag cannot carry is said where the tag would be.
        ui->lblPreview->setText(refusal.message());
    }
}

void TTagPrintForm::BtnPrintSelectedClick()
{
    QList<int> rows;
    for (const QModelIndex &index : ui->DBGrid1->selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows lists rows in selection order; sorting prints them in list order, so selecting
    // row 3 and then row 1 prints row 1 first.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        m_ctx.messages.info(QStringLiteral("请先选中要打印标签的产品！"));
        return;
    }
    printRows(rows);
}

void TTagPrintForm::BtnPrintAllClick()
{
    QList<int> rows;
    // Rows at 0 copies are included here; printRows and layOut skip them.
    for (int row = 0; row < m_products.size(); ++row)
        rows << row;
    printRows(rows);
}

void TTagPrintForm::printRows(const QList<int> &rows)
{
    QList<TagProduct> chosen;
    QStringList printed;
    int count = 0;
    // count sums the copies of every row, but only rows above zero are named in the final message:
    // copies 2, 0 and 1 give a count of 3 and two names.
    for (int row : rows) {
        chosen << productAt(row);
        count += chosen.last().copies;
        if (chosen.last().copies > 0)
            printed << QStringLiteral("%1 ×%2").arg(chosen.last().name).arg(chosen.last().copies);
    }
    // Nothing reaches the printer when every count is 0.
    if (count == 0) {
        m_ctx.messages.info(QStringLiteral("份数都是0，没有要打印的标签！"));
        return;
    }
    QList<TagRun> runs;
    // A code that cannot be a barcode stops the whole run before anything prints.
    if (!guarded(m_ctx.messages, [&] {
            // layOut drops zero-count products and builds every other layout before anything
            // prints. When guarded returns false, the dialog stops here.
            runs = TagPrinter::layOut(m_ctx.settings.Biaoti, chosen, m_settings.tagSize);
        }))
        return;
    try {
        // TagPrinter failures are std::runtime_error, so they land here; the user sees PrintError
        // with the thrown text as its detail.
        m_printHook(runs, m_settings);
    } catch (const std::exception &e) {
        m_ctx.messages.infoWithDetail(PrintError, QString::fromStdString(e.what()));
        return;
    }
    m_ctx.messages.info(QStringLiteral("已打印标签：") + printed.join(QStringLiteral("、")));
}

} // namespace vxr
