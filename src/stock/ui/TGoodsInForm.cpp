/*
 * Runs the goods-in dialog. Pieces are gathered into a bill either by scanning barcodes one at a
 * time or by typing quantities into a style's colour-by-size grid. The bill is then posted as one
 * receipt, and a posted receipt can be reversed by number. m_lines keeps each bill row's barcode
 * in step with grd_Lines, row by row, while quantities and costs live only as cell text and are
 * read back when totalling and saving. m_style, m_gridColours and m_gridSizes tie the entry grid's
 * cells back to barcodes.
 */
#include "TGoodsInForm.h"

#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/MemberBalances.h"
#include "data/Messages.h"
#include "data/Refusal.h"
#include "stock/GoodsReceipts.h"
#include "ui_TGoodsInForm.h"
#include "widgets/HandlerGuard.h"

#include <QHeaderView>

namespace vxr {

namespace {

enum Column {
    BarcodeColumn,
    ArticleColumn,
    StyleColumn,
    ColourColumn,
    SizeColumn,
    QuantityColumn,
    CostColumn
};

// Description columns are read-only; only the quantity and cost cells stay editable.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// A typed whole number; 0 for anything else, which the receipt refuses.
qint64 typedQuantity(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // E.g. " 3 " gives 3, while "2.5" or blank gives 0.
    return ok ? value : 0;
}

} // namespace

TGoodsInForm::TGoodsInForm(AppContext &context, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TGoodsInForm>()), m_context(context)
{
    ui->setupUi(this);
    ui->grd_Lines->horizontalHeader()->setStretchLastSection(true);
    connect(ui->edt_Barcode, &QLineEdit::returnPressed, this, &TGoodsInForm::edt_BarcodeReturn);
    connect(ui->edt_KuanCard, &QLineEdit::returnPressed, this, &TGoodsInForm::edt_KuanCardReturn);
    connect(ui->BtnGridAdd, &QPushButton::clicked, this, &TGoodsInForm::BtnGridAddClick);
    connect(ui->BtnDeleteLine, &QPushButton::clicked, this, &TGoodsInForm::BtnDeleteLineClick);
    connect(ui->BtnSave, &QPushButton::clicked, this, &TGoodsInForm::BtnSaveClick);
    connect(ui->BtnReverse, &QPushButton::clicked, this, &TGoodsInForm::BtnReverseClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->grd_Lines, &QTableWidget::itemChanged, this, &TGoodsInForm::grd_LinesChanged);
    // Enter in the scan field adds the piece; it does not press a button.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

TGoodsInForm::~TGoodsInForm() = default;

void TGoodsInForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TGoodsInForm::FormShow()
{
    ui->edt_Barcode->setFocus();
}

void TGoodsInForm::addPieces(const BarcodeInfo &barcode, qint64 pieces)
{
    // Blocked so the edits here do not fire grd_LinesChanged; callers refresh the total
    // themselves.
    QSignalBlocker quiet(ui->grd_Lines);
    for (int row = 0; row < m_lines.size(); ++row) {
        // A barcode already on the bill adds to its row's quantity instead of getting a second
        // row; e.g. a row typed as 2 plus one scan becomes 3.
        if (m_lines[row].id != barcode.id)
            continue;
        QTableWidgetItem *quantity = ui->grd_Lines->item(row, QuantityColumn);
        quantity->setText(QString::number(typedQuantity(quantity->text()) + pieces));
        return;
    }
    const int row = int(m_lines.size());
    m_lines.append(barcode);
    ui->grd_Lines->setRowCount(row + 1);
    ui->grd_Lines->setItem(row, BarcodeColumn, fixedItem(barcode.barcode));
    ui->grd_Lines->setItem(row, ArticleColumn, fixedItem(barcode.articleNumber));
    ui->grd_Lines->setItem(row, StyleColumn, fixedItem(barcode.styleNumber));
    ui->grd_Lines->setItem(row, ColourColumn, fixedItem(barcode.colour));
    ui->grd_Lines->setItem(row, SizeColumn, fixedItem(barcode.size));
    ui->grd_Lines->setItem(row, QuantityColumn, new QTableWidgetItem(QString::number(pieces)));
    // Cost starts blank, which saving sends as no cost.
    ui->grd_Lines->setItem(row, CostColumn, new QTableWidgetItem());
}

void TGoodsInForm::edt_BarcodeReturn()
{
    const QString code = ui->edt_Barcode->text().trimmed();
    if (code.isEmpty())
        return;
    guarded(m_context.messages, [&] {
        const std::optional<BarcodeInfo> found = Articles(m_context.db).byBarcode(code);
        if (!found)
            throw Refusal(QStringLiteral("没有这个条码：%1").arg(code));
        addPieces(*found, 1);
        RefreshTotal();
    });
    // The scan field keeps focus with its text selected, so the next scan replaces it, even after
    // an unknown barcode.
    ui->edt_Barcode->selectAll();
    ui->edt_Barcode->setFocus();
}

void TGoodsInForm::edt_KuanCardReturn()
{
    guarded(m_context.messages, [&] {
        // The grid gets a row per colour and a column per size in the order the style's barcodes
        // arrive; positions are later found by indexOf in these id lists.
        m_style = Articles(m_context.db).ofStyle(ui->edt_KuanCard->text());
        if (m_style.isEmpty())
            throw Refusal(
                    QStringLiteral("这个款号没有条码：%1").arg(ui->edt_KuanCard->text().trimmed()));
        m_gridColours.clear();
        m_gridSizes.clear();
        QStringList colours, sizes;
        for (const BarcodeInfo &b : std::as_const(m_style)) {
            if (!m_gridColours.contains(b.colourId)) {
                m_gridColours.append(b.colourId);
                colours << b.colour;
            }
            if (!m_gridSizes.contains(b.sizeId)) {
                m_gridSizes.append(b.sizeId);
                sizes << b.size;
            }
        }
        QTableWidget *grid = ui->grd_Grid;
        grid->clear();
        grid->setRowCount(int(colours.size()));
        grid->setColumnCount(int(sizes.size()));
        grid->setVerticalHeaderLabels(colours);
        grid->setHorizontalHeaderLabels(sizes);
        for (int r = 0; r < colours.size(); ++r)
            for (int c = 0; c < sizes.size(); ++c) {
                auto *cell = new QTableWidgetItem;
                // A colour and size the style has no barcode for takes nothing.
                cell->setFlags(Qt::NoItemFlags);
                grid->setItem(r, c, cell);
            }
        // Enables each barcode's cell; its colour and size were collected from this same list, so
        // indexOf finds them.
        for (const BarcodeInfo &b : std::as_const(m_style))
            grid->item(int(m_gridColours.indexOf(b.colourId)), int(m_gridSizes.indexOf(b.sizeId)))
                    ->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    });
}

void TGoodsInForm::BtnGridAddClick()
{
    QStringList wrong;
    // Walks the style's barcodes rather than the cells, so disabled cells are never read; blank
    // cells are skipped.
    for (const BarcodeInfo &b : std::as_const(m_style)) {
        QTableWidgetItem *cell = ui->grd_Grid->item(int(m_gridColours.indexOf(b.colourId)),
                                                    int(m_gridSizes.indexOf(b.sizeId)));
        const QString typed = cell->text().trimmed();
        if (typed.isEmpty())
            continue;
        const qint64 pieces = typedQuantity(typed);
        // A bad cell is reported and left as typed while the good ones are added and cleared, so
        // one pass can partly succeed.
        if (pieces < 1 || pieces > GoodsReceipts::MaxQuantity) {
            wrong << GoodsReceipts::quantityMessage(b.barcode);
            continue;
        }
        addPieces(b, pieces);
        cell->setText(QString());
    }
    RefreshTotal();
    if (!wrong.isEmpty())
        m_context.messages.info(wrong.join(QLatin1Char('\n')));
}

void TGoodsInForm::grd_LinesChanged()
{
    RefreshTotal();
}

void TGoodsInForm::BtnDeleteLineClick()
{
    const int row = ui->grd_Lines->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    ui->grd_Lines->removeRow(row);
    RefreshTotal();
}

void TGoodsInForm::RefreshTotal()
{
    qint64 pieces = 0;
    for (int row = 0; row < m_lines.size(); ++row)
        pieces += typedQuantity(ui->grd_Lines->item(row, QuantityColumn)->text());
    ui->lbl_TotalNum->setText(QString::number(pieces));
}

void TGoodsInForm::ClearBill()
{
    m_lines.clear();
    ui->grd_Lines->setRowCount(0);
    ui->edt_Supplier->clear();
    ui->edt_Memo->clear();
    RefreshTotal();
}

void TGoodsInForm::BtnSaveClick()
{
    guarded(m_context.messages, [&] {
        NewReceipt receipt;
        receipt.supplier = ui->edt_Supplier->text();
        receipt.memo = ui->edt_Memo->text();
        // Quantities go to the receipt as parsed, 0 for bad text, for GoodsReceipts to refuse. A
        // blank cost means none, and an unreadable one stops the save before anything is posted.
        for (int row = 0; row < m_lines.size(); ++row) {
            GoodsReceiptLine line;
            line.barcodeId = m_lines[row].id;
            line.quantity = typedQuantity(ui->grd_Lines->item(row, QuantityColumn)->text());
            const QString cost = ui->grd_Lines->item(row, CostColumn)->text().trimmed();
            if (!cost.isEmpty()) {
                const std::optional<Money> parsed = Money::parse(cost);
                if (!parsed)
                    throw Refusal(GoodsReceipts::costMessage(m_lines[row].barcode));
                line.cost = parsed;
            }
            receipt.lines.append(line);
        }
        const qint64 id =
                GoodsReceipts(m_context.db)
                        .post(receipt, Cashier::signedIn(m_context.login, m_context.clock));
        // Read before ClearBill, which resets the label.
        const QString pieces = ui->lbl_TotalNum->text();
        // Reached only after a successful post; a refusal leaves the bill as it was for
        // correction.
        ClearBill();
        m_context.messages.info(QStringLiteral("进货单 %1 已保存，共 %2 件。").arg(id).arg(pieces));
    });
    ui->edt_Barcode->setFocus();
}

void TGoodsInForm::BtnReverseClick()
{
    // The receipt number is parsed like a quantity, so anything but a whole number gives 0 and is
    // asked for again.
    const qint64 id = typedQuantity(ui->edt_ReceiptNo->text());
    if (id <= 0) {
        m_context.messages.info(QStringLiteral("请输入要冲销的进货单号。"));
        ui->edt_ReceiptNo->setFocus();
        return;
    }
    if (!m_context.messages.ask(QStringLiteral("确定冲销进货单 %1 吗？").arg(id)))
        return;
    guarded(m_context.messages, [&] {
        const qint64 reversal =
                GoodsReceipts(m_context.db)
                        .reverse(id, Cashier::signedIn(m_context.login, m_context.clock));
        ui->edt_ReceiptNo->clear();
        m_context.messages.info(
                QStringLiteral("进货单 %1 已冲销，冲销单号 %2。").arg(id).arg(reversal));
    });
}

} // namespace vxr
