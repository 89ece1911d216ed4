/*
 * A modal product search: each time it is shown it reads the sales mode, fills the category and
 * brand lists, and lists the mode's goods through GoodsSearch into a paged grid. Typing a name
 * reruns the search with a contains match, and picking a category or brand reruns it with a
 * begins-with match. A double click or Enter hands the chosen row's code to the callback that
 * search() holds for the length of exec(), then accepts. Closing clears the filters with their
 * signals blocked, and a grid action, enabled only when setTagPrinting gets a callable, sends the
 * listed goods' hang tags out.
 */
#include "TFrmGoodsQuery.h"

#include "data/AppContext.h"
#include "data/PagedQueryModel.h"
#include "data/ShopSettings.h"
#include "ui_TFrmGoodsQuery.h"
#include "widgets/DialogKeys.h"
#include "widgets/FocusEvents.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>

namespace vxr {

namespace {

// These sit at index 0 of each list and stand for no filter, which is why RunSearch only reads an
// index above 0.
const QString kAllCategories = QStringLiteral("全部分类");
const QString kAllBrands = QStringLiteral("全部品牌");

} // namespace

TFrmGoodsQuery::TFrmGoodsQuery(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TFrmGoodsQuery>()),
      m_ctx(ctx),
      m_search(ctx.db),
      m_model(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TFrmGoodsQuery"));
    // The width and height are fixed at 485 by 235.
    fixWindowSize(this, QSize(485, 235));
    // Esc closes the search as its close box does; nothing typed here is lost.
    applyKeyboardRules(this, true);
    ui->DBGrid1->setModel(m_model);
    ui->DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The filter lets Enter on the grid pick a row.
    ui->DBGrid1->installEventFilter(this);

    connect(ui->edt_ProCard, &QLineEdit::textChanged, this, &TFrmGoodsQuery::edt_ProCardChange);
    connect(ui->cb_ProSort, &QComboBox::currentIndexChanged, this,
            &TFrmGoodsQuery::cb_ProSortChange);
    connect(ui->cb_ProBrand, &QComboBox::currentIndexChanged, this,
            &TFrmGoodsQuery::cb_ProBrandChange);
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, &TFrmGoodsQuery::DBGrid1DblClick);

    // The window keeps its size and its bar; the tags are on the grid's own menu.
    m_printTags = new QAction(QStringLiteral("打印标签(&P)"), ui->DBGrid1);
    m_printTags->setObjectName(QStringLiteral("ActPrintTags"));
    // With the window context, Ctrl+P works from any field of the dialog, not only the grid.
    m_printTags->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_printTags->setShortcutContext(Qt::WindowShortcut);
    // The action stays disabled until setTagPrinting gives it something to call.
    m_printTags->setEnabled(false);
    ui->DBGrid1->addAction(m_printTags);
    ui->DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_printTags, &QAction::triggered, this, &TFrmGoodsQuery::PrintTags);
}

void TFrmGoodsQuery::setTagPrinting(TagPrinting printing)
{
    m_tagPrinting = std::move(printing);
    // Passing an empty callable disables the action again.
    m_printTags->setEnabled(bool(m_tagPrinting));
}

void TFrmGoodsQuery::PrintTags()
{
    const QString codeColumn = GoodsSearch::codeColumn(m_saleMode);
    // Nothing happens in a mode without a code column or without a printer callback.
    if (!m_tagPrinting || codeColumn.isEmpty())
        return;
    const int currentRow = ui->DBGrid1->currentIndex().row();
    QList<TagProduct> tags;
    int chosen = 0;
    const bool read = guarded(m_ctx.messages, [&] {
        // fetchAll is needed because the model is paged: without it, only the rows fetched so far
        // would get tags.
        m_model->fetchAll();
        const int column = m_model->columnOf(codeColumn);
        QStringList codes;
        for (int row = 0; row < m_model->rowCount(); ++row)
            codes << m_model->value(row, column).toString().trimmed();
        // The code of the row under the cursor is taken from the row list, since a code no longer
        // in stock drops out of tags and shifts their positions.
        const QString currentCode = currentRow >= 0 ? codes.value(currentRow) : QString();
        tags = m_search.tagProducts(m_saleMode, codes);
        // chosen is the position within tags, not within the rows. It stays 0 when the current
        // code has no tag, and a repeated code leaves it at its last match.
        for (int i = 0; i < tags.size(); ++i) {
            if (tags[i].code == currentCode)
                chosen = i;
        }
    });
    // When guarded returns false, no tags are sent to print.
    if (!read)
        return;
    m_tagPrinting(this, tags, chosen);
}

TFrmGoodsQuery::~TFrmGoodsQuery() = default;

void TFrmGoodsQuery::search(HandBack handBack)
{
    // The callback lives only while exec runs and is emptied afterwards, so a later pick cannot
    // reach a caller that has gone.
    m_handBack = std::move(handBack);
    exec();
    m_handBack = {};
}

void TFrmGoodsQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the window, neither reloads the
    // lists nor resets the grid.
    if (!event->spontaneous())
        FormShow();
}

void TFrmGoodsQuery::done(int result)
{
    // Every way out (accept, reject, Esc, the close box) passes through done, so the filters are
    // always cleared.
    FormClose();
    QDialog::done(result);
}

bool TFrmGoodsQuery::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a row picks it, as a double click does, for a till without a mouse.
    if (watched == ui->DBGrid1 && event->type() == QEvent::KeyPress
        && isEnterKey(static_cast<QKeyEvent *>(event))) {
        DBGrid1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmGoodsQuery::FormShow()
{
    // The steps run in this order because the mode must be known before the lists and the grid are
    // filled. Focus moves to the name box even when a step fails.
    guarded(m_ctx.messages, [this] {
        ReadSaleMode();
        FillSortList();
        FillBrandList();
        ShowAllGoods();
    });
    ui->edt_ProCard->setFocus();
}

void TFrmGoodsQuery::ReadSaleMode()
{
    m_saleMode = readSalesMode(m_ctx.db);
}

void TFrmGoodsQuery::FillSortList()
{
    // Blocking the signals stops the clear and each added item from firing a search.
    const QSignalBlocker quiet(ui->cb_ProSort);
    ui->cb_ProSort->clear();
    ui->cb_ProSort->addItem(kAllCategories);
    ui->cb_ProSort->addItems(m_search.categories());
    ui->cb_ProSort->setCurrentIndex(0);
}

void TFrmGoodsQuery::FillBrandList()
{
    const QSignalBlocker quiet(ui->cb_ProBrand);
    ui->cb_ProBrand->clear();
    ui->cb_ProBrand->addItem(kAllBrands);
    ui->cb_ProBrand->addItems(m_search.brands());
    ui->cb_ProBrand->setCurrentIndex(0);
}

void TFrmGoodsQuery::ShowAllGoods()
{
    // An empty Filter lists the mode's goods unfiltered.
    m_search.run(*m_model, m_saleMode, {});
    SetGridColumns();
}

void TFrmGoodsQuery::SetGridColumns()
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        ui->DBGrid1->setColumnWidth(column, column == 0 ? 30 : 80);
    // The first row is made current so that Enter or a double click picks it at once.
    if (m_model->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_model->index(0, 0));
}

void TFrmGoodsQuery::RunSearch(GoodsSearch::NameMatch match)
{
    GoodsSearch::Filter filter;
    filter.name = ui->edt_ProCard->text().trimmed();
    if (ui->cb_ProSort->currentIndex() > 0)
        filter.category = ui->cb_ProSort->currentText().trimmed();
    if (ui->cb_ProBrand->currentIndex() > 0)
        filter.brand = ui->cb_ProBrand->currentText().trimmed();
    filter.match = match;
    guarded(m_ctx.messages, [&] {
        m_search.run(*m_model, m_saleMode, filter);
        SetGridColumns();
    });
}

void TFrmGoodsQuery::edt_ProCardChange()
{
    RunSearch(GoodsSearch::NameMatch::Contains);
}

void TFrmGoodsQuery::cb_ProSortChange()
{
    RunSearch(GoodsSearch::NameMatch::BeginsWith);
}

void TFrmGoodsQuery::cb_ProBrandChange()
{
    RunSearch(GoodsSearch::NameMatch::BeginsWith);
}

void TFrmGoodsQuery::DBGrid1DblClick()
{
    // In a mode without a search, a pick closes the dialog through done without handing anything
    // back.
    if (!GoodsSearch::hasSearch(m_saleMode)) {
        close();
        return;
    }
    const int row = ui->DBGrid1->currentIndex().row();
    // An empty grid or no current row leaves the dialog open.
    if (m_model->rowCount() == 0 || row < 0)
        return;
    // The code is read by its column title, which depends on the mode.
    const QString code =
            m_model->value(row, GoodsSearch::codeColumn(m_saleMode)).toString().trimmed();
    // The caller's lookup reports its own failures while this window is still up.
    if (m_handBack)
        m_handBack(code);
    accept();
}

void TFrmGoodsQuery::FormClose()
{
    // Without the blockers, each clear would fire its change signal and run a search while the
    // dialog closes.
    const QSignalBlocker quietName(ui->edt_ProCard);
    const QSignalBlocker quietSort(ui->cb_ProSort);
    const QSignalBlocker quietBrand(ui->cb_ProBrand);
    ClearFilters();
}

void TFrmGoodsQuery::ClearFilters()
{
    ui->edt_ProCard->clear();
    ui->cb_ProSort->clear();
    ui->cb_ProBrand->clear();
}

} // namespace vxr
