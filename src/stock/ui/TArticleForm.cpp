/*
 * Runs the article dialog: searching articles, editing one, adding styles to it and making a
 * style's barcodes from a colour-by-size grid. Selection cascades: the article list drives the
 * style list, which drives the barcode grid. Each Refresh method rebuilds its own level with
 * signals blocked, then the level below, so the cascade runs once per refresh rather than once per
 * selected row. The cached lists m_found and m_styles are matched to table rows by index, and the
 * colour and size lists are reloaded each time the dialog shows.
 */
#include "TArticleForm.h"

#include "data/AppContext.h"
#include "data/Lookups.h"
#include "data/Messages.h"
#include "data/ShopLists.h"
#include "ui_TArticleForm.h"
#include "widgets/HandlerGuard.h"

#include <QHeaderView>

namespace vxr {

namespace {

// The barcode already made for a cell is shown, and cannot be ticked again.
constexpr Qt::ItemFlags MadeCell = Qt::ItemIsEnabled;
// Unmade cells can be ticked and typed into; the ticked cells, with any typed text, are what
// barcode making sends.
constexpr Qt::ItemFlags OpenCell =
        Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEditable | Qt::ItemIsSelectable;

// Index 0 is a blank entry meaning no choice; typedArticle maps it to id 0 and pick falls back to
// it.
void fillList(QComboBox *box, const QStringList &names)
{
    box->clear();
    box->addItem(QString());
    box->addItems(names);
}

} // namespace

TArticleForm::TArticleForm(AppContext &context, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TArticleForm>()),
      m_context(context),
      m_articles(context.db)
{
    ui->setupUi(this);
    for (QTableWidget *grid : { ui->grd_Articles, ui->grd_Styles })
        grid->horizontalHeader()->setStretchLastSection(true);
    connect(ui->BtnSearch, &QPushButton::clicked, this, &TArticleForm::BtnSearchClick);
    connect(ui->edt_Search, &QLineEdit::returnPressed, this, &TArticleForm::BtnSearchClick);
    connect(ui->grd_Articles, &QTableWidget::itemSelectionChanged, this,
            &TArticleForm::grd_ArticlesRowChanged);
    connect(ui->grd_Styles, &QTableWidget::itemSelectionChanged, this,
            &TArticleForm::grd_StylesRowChanged);
    connect(ui->BtnNewArticle, &QPushButton::clicked, this, &TArticleForm::BtnNewArticleClick);
    connect(ui->BtnSaveArticle, &QPushButton::clicked, this, &TArticleForm::BtnSaveArticleClick);
    connect(ui->BtnAddStyle, &QPushButton::clicked, this, &TArticleForm::BtnAddStyleClick);
    connect(ui->BtnMakeBarcodes, &QPushButton::clicked, this, &TArticleForm::BtnMakeBarcodesClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TArticleForm::~TArticleForm() = default;

void TArticleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TArticleForm::FormShow()
{
    // Category and brand names and the colour and size lists are reloaded on every show, and the
    // search starts over with nothing selected.
    guarded(m_context.messages, [&] {
        const ShopLists lists(m_context.db);
        fillList(ui->cb_Sort, lists.categories());
        fillList(ui->cb_Brand, lists.brands());
        m_colours = ColourSizeList(m_context.db, ColourSizeList::Kind::Colour).entries(false);
        m_sizes = ColourSizeList(m_context.db, ColourSizeList::Kind::Size).entries(false);
        RefreshArticles(0);
    });
    ui->edt_Search->setFocus();
}

void TArticleForm::BtnSearchClick()
{
    guarded(m_context.messages, [&] { RefreshArticles(0); });
}

void TArticleForm::RefreshArticles(qint64 selectId)
{
    m_found = m_articles.search(ui->edt_Search->text());
    // Blocked so selectRow does not re-enter grd_ArticlesRowChanged for each row; the styles are
    // refreshed explicitly at the end instead.
    QSignalBlocker quiet(ui->grd_Articles);
    ui->grd_Articles->clearSelection();
    ui->grd_Articles->setRowCount(int(m_found.size()));
    for (int row = 0; row < m_found.size(); ++row) {
        const Article &a = m_found[row];
        const QStringList cells = { a.number, a.name, a.price.toGeneralText(),
                                    a.inStock.toGeneralText() };
        for (int column = 0; column < cells.size(); ++column)
            ui->grd_Articles->setItem(row, column, new QTableWidgetItem(cells[column]));
        // Selects the article just added or saved; with 0 nothing is selected, so the style list
        // and grid come out empty.
        if (a.id == selectId)
            ui->grd_Articles->selectRow(row);
    }
    RefreshStyles(0);
}

qint64 TArticleForm::chosenArticle() const
{
    const QList<QTableWidgetItem *> selected = ui->grd_Articles->selectedItems();
    // The row check guards a selection that outlives a shorter search result; 0 means no article.
    if (selected.isEmpty() || selected.first()->row() >= m_found.size())
        return 0;
    return m_found[selected.first()->row()].id;
}

qint64 TArticleForm::chosenStyle() const
{
    const QList<QTableWidgetItem *> selected = ui->grd_Styles->selectedItems();
    if (selected.isEmpty() || selected.first()->row() >= m_styles.size())
        return 0;
    return m_styles[selected.first()->row()].id;
}

void TArticleForm::grd_ArticlesRowChanged()
{
    const qint64 id = chosenArticle();
    // Fills the edit fields from the cached search row, not from the database; with no article
    // chosen nothing matches and the fields keep their text.
    for (const Article &a : std::as_const(m_found)) {
        if (a.id != id)
            continue;
        ui->edt_HuoCard->setText(a.number);
        ui->edt_HuoName->setText(a.name);
        ui->edt_ShouJia->setText(a.price.toGeneralText());
        ui->edt_Other->setText(a.memo);
        guarded(m_context.messages, [&] {
            const Lookups lookups(m_context.db);
            // Starts on the blank entry and moves to each entry whose looked-up id equals the
            // wanted one, so the last match wins.
            const auto pick = [&](QComboBox *box, qint64 wanted, bool category) {
                box->setCurrentIndex(0);
                for (int i = 1; i < box->count(); ++i) {
                    const int itemId = category ? lookups.categoryId(box->itemText(i))
                                                : lookups.brandId(box->itemText(i));
                    if (itemId == wanted)
                        box->setCurrentIndex(i);
                }
            };
            pick(ui->cb_Sort, a.categoryId, true);
            pick(ui->cb_Brand, a.brandId, false);
        });
    }
    // Runs even when no article is chosen, so the style list and grid empty out.
    guarded(m_context.messages, [&] { RefreshStyles(0); });
}

void TArticleForm::RefreshStyles(qint64 selectId)
{
    const qint64 article = chosenArticle();
    m_styles = article ? m_articles.styles(article) : QList<Style>();
    QSignalBlocker quiet(ui->grd_Styles);
    ui->grd_Styles->clearSelection();
    ui->grd_Styles->setRowCount(int(m_styles.size()));
    for (int row = 0; row < m_styles.size(); ++row) {
        ui->grd_Styles->setItem(row, 0, new QTableWidgetItem(m_styles[row].number));
        ui->grd_Styles->setItem(row, 1, new QTableWidgetItem(m_styles[row].style));
        // With 0 the first style is selected, so choosing an article shows its first style's grid
        // at once.
        if (m_styles[row].id == selectId || (selectId == 0 && row == 0))
            ui->grd_Styles->selectRow(row);
    }
    RefreshGrid();
}

void TArticleForm::grd_StylesRowChanged()
{
    guarded(m_context.messages, [&] { RefreshGrid(); });
}

// Rows the colours, columns the sizes on show; a cell holds its barcode once made.
void TArticleForm::RefreshGrid()
{
    QTableWidget *grid = ui->grd_Barcodes;
    // Every cell is rebuilt from scratch, so ticks and typed text not yet made into barcodes are
    // lost on any refresh.
    grid->clear();
    const qint64 style = chosenStyle();
    grid->setRowCount(style ? int(m_colours.size()) : 0);
    grid->setColumnCount(style ? int(m_sizes.size()) : 0);
    if (!style)
        return;
    QStringList rows, columns;
    for (const ListEntry &c : std::as_const(m_colours))
        rows << c.name;
    for (const ListEntry &z : std::as_const(m_sizes))
        columns << z.name;
    grid->setVerticalHeaderLabels(rows);
    grid->setHorizontalHeaderLabels(columns);
    const QList<BarcodeRow> made = m_articles.barcodes(style);
    for (int r = 0; r < m_colours.size(); ++r) {
        for (int c = 0; c < m_sizes.size(); ++c) {
            auto *cell = new QTableWidgetItem;
            cell->setFlags(OpenCell);
            cell->setCheckState(Qt::Unchecked);
            // A made barcode replaces the checkbox with its code and drops the checkable and
            // editable flags, which is how BtnMakeBarcodesClick tells made cells apart.
            for (const BarcodeRow &b : made) {
                if (b.colourId == m_colours[r].id && b.sizeId == m_sizes[c].id) {
                    cell->setData(Qt::CheckStateRole, QVariant());
                    cell->setText(b.barcode);
                    cell->setFlags(MadeCell);
                }
            }
            grid->setItem(r, c, cell);
        }
    }
}

ArticleInput TArticleForm::typedArticle() const
{
    // A category or brand left on the blank entry goes as 0; otherwise the chosen name is looked
    // up to its id. The other fields go as typed, the price as text.
    const Lookups lookups(m_context.db);
    ArticleInput input;
    input.number = ui->edt_HuoCard->text();
    input.name = ui->edt_HuoName->text();
    input.price = ui->edt_ShouJia->text();
    input.memo = ui->edt_Other->text();
    input.categoryId =
            ui->cb_Sort->currentIndex() > 0 ? lookups.categoryId(ui->cb_Sort->currentText()) : 0;
    input.brandId =
            ui->cb_Brand->currentIndex() > 0 ? lookups.brandId(ui->cb_Brand->currentText()) : 0;
    return input;
}

void TArticleForm::BtnNewArticleClick()
{
    guarded(m_context.messages, [&] {
        const qint64 id = m_articles.add(typedArticle());
        // Searching by the new number makes the new article appear in the list so RefreshArticles
        // can select it; focus then moves to the style number for the next step.
        ui->edt_Search->setText(ui->edt_HuoCard->text().trimmed());
        RefreshArticles(id);
        ui->edt_KuanCard->setFocus();
    });
}

void TArticleForm::BtnSaveArticleClick()
{
    const qint64 id = chosenArticle();
    // Saving needs a selected article, which the typed fields then overwrite.
    if (!id) {
        m_context.messages.info(QStringLiteral("请先在列表中选择要修改的货号。"));
        return;
    }
    guarded(m_context.messages, [&] {
        m_articles.change(id, typedArticle());
        RefreshArticles(id);
    });
}

void TArticleForm::BtnAddStyleClick()
{
    const qint64 article = chosenArticle();
    if (!article) {
        m_context.messages.info(QStringLiteral("请先在列表中选择货号。"));
        return;
    }
    guarded(m_context.messages, [&] {
        const qint64 id =
                m_articles.addStyle(article, ui->edt_KuanCard->text(), ui->edt_KuanXing->text());
        ui->edt_KuanCard->clear();
        ui->edt_KuanXing->clear();
        RefreshStyles(id);
    });
}

void TArticleForm::BtnMakeBarcodesClick()
{
    const qint64 style = chosenStyle();
    if (!style) {
        m_context.messages.info(QStringLiteral("请先选择款号。"));
        return;
    }
    QList<GridCell> cells;
    for (int r = 0; r < ui->grd_Barcodes->rowCount(); ++r)
        for (int c = 0; c < ui->grd_Barcodes->columnCount(); ++c) {
            const QTableWidgetItem *cell = ui->grd_Barcodes->item(r, c);
            // Only open, ticked cells go; grid rows and columns map to m_colours and m_sizes by
            // index, as RefreshGrid laid them out.
            if (cell && cell->flags().testFlag(Qt::ItemIsUserCheckable)
                && cell->checkState() == Qt::Checked)
                cells.append({ m_colours[r].id, m_sizes[c].id, cell->text() });
        }
    guarded(m_context.messages, [&] {
        // The grid is rebuilt after making so the new barcodes show as made cells; the count
        // reported is of the ids createBarcodes returns.
        const QList<qint64> made = m_articles.createBarcodes(style, cells);
        RefreshGrid();
        m_context.messages.info(QStringLiteral("已建立%1个条码。").arg(made.size()));
    });
}

} // namespace vxr
