/*
 * Runs the product catalogue dialog, which pairs a paged product grid with an editor of combos,
 * line edits and check boxes beneath it. ShowGrid fills the grid from one of four Catalogue
 * listings. AllEnabledTrue switches the editor and buttons between viewing and editing. An add
 * runs BtnAppendClick, then AllStart, then BitBtn7Click. A change runs BtnModifyClick, which loads
 * the current row into the editor and keeps its id in m_modifyId, then BtnPostClick, which writes
 * to that id. Database work runs inside guarded, and each handler stops or goes on by its bool
 * result. The combo lists are filled once, on a non-spontaneous show, before the first listing.
 */
#include "TFPro2.h"

#include "admin/Catalogue.h"
#include "data/AppContext.h"
#include "data/Messages.h"
#include "data/PagedQueryModel.h"
#include "ui_TFPro2.h"
#include "widgets/DecimalKeyFilter.h"
#include "widgets/DialogKeys.h"
#include "widgets/FieldFocus.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QHeaderView>
#include <QShowEvent>

namespace vxr {

namespace {

// Pixel widths for the grid's first ten columns. ShowGrid applies them after every listing; any
// column past the tenth keeps its default width.
const int kColumnWidths[] = { 60, 90, 230, 60, 80, 38, 70, 70, 50, 50 };

} // namespace

TFPro2::TFPro2(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TFPro2>()),
      m_ctx(ctx),
      m_catalogue(std::make_unique<Catalogue>(ctx.db)),
      m_products(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TFPro2"));
    fixWindowSize(this, QSize(881, 660));
    // The window closes by its buttons and close box only.
    applyKeyboardRules(this, false);
    // Starts the search-column choice on its second entry, which ShowGrid passes on as
    // SearchColumn(1).
    ui->ComboBox6->setCurrentIndex(1);
    ui->DBGrid1->setModel(m_products);
    ui->DBGrid1->verticalHeader()->hide();
    // The purchase, retail and wholesale price edits (see editorEntry) get the money key filter,
    // which reports through the context's messages.
    for (QLineEdit *price : { ui->Edit5, ui->Edit6, ui->Edit7 })
        DecimalKeyFilter::attachMoney(price, m_ctx.messages);

    connect(ui->BtnFind, &QPushButton::clicked, this, &TFPro2::BtnFindClick);
    connect(ui->BtnAll, &QPushButton::clicked, this, &TFPro2::BtnAllClick);
    connect(ui->BtnSpecialPrice, &QPushButton::clicked, this, &TFPro2::Tejia);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TFPro2::BtnCloseClick);
    connect(ui->BtnAppend, &QPushButton::clicked, this, &TFPro2::BtnAppendClick);
    connect(ui->BitBtn7, &QPushButton::clicked, this, &TFPro2::BitBtn7Click);
    connect(ui->BitBtn8, &QPushButton::clicked, this, &TFPro2::BitBtn8Click);
    connect(ui->BtnModify, &QPushButton::clicked, this, &TFPro2::BtnModifyClick);
    connect(ui->BtnPost, &QPushButton::clicked, this, &TFPro2::BtnPostClick);
    connect(ui->BtnCancelModify, &QPushButton::clicked, this, &TFPro2::BtnCancelModifyClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TFPro2::BtnDeleteClick);
    connect(ui->DBGrid1, &QTableView::clicked, this, &TFPro2::DBGrid1CellClick);
    connect(ui->BtnPrintTags, &QPushButton::clicked, this, &TFPro2::BtnPrintTagsClick);
    // Stays hidden until setTagPrinting gives a callback.
    ui->BtnPrintTags->hide();
}

TFPro2::~TFPro2() = default;

void TFPro2::setTagPrinting(TagPrinting printing)
{
    m_tagPrinting = std::move(printing);
    // An empty std::function converts to false, so setting an empty one hides the button again.
    ui->BtnPrintTags->setVisible(bool(m_tagPrinting));
}

void TFPro2::BtnPrintTagsClick()
{
    if (!m_tagPrinting)
        return;
    const QModelIndex current = ui->DBGrid1->currentIndex();
    // The id is taken before the lambda runs. It is 0 when no row is current, and then no product
    // is looked up and the first tag stays chosen.
    const qint64 currentId = current.isValid() ? currentProductId() : 0;
    QList<TagProduct> tags;
    int chosen = 0;
    const bool read = guarded(m_ctx.messages, [&] {
        // Fetches every row first, so rowCount and the id list cover the whole listing and not
        // only the rows loaded so far.
        m_products->fetchAll();
        QList<qint64> ids;
        for (int row = 0; row < m_products->rowCount(); ++row)
            ids << m_products->value(row, 0).toLongLong();
        tags = m_catalogue->tagProducts(ids);
        // A product deleted meanwhile is not among the tags: find the current one by its code.
        const std::optional<ProductDetails> product =
                currentId ? m_catalogue->product(currentId) : std::nullopt;
        // Matches by trimmed code. With duplicate codes the last match wins, and with no match
        // chosen stays 0. For example, if the codes are A, B, B and the product's code is B,
        // chosen becomes 2.
        for (int i = 0; product && i < tags.size(); ++i) {
            if (tags[i].code == product->code.trimmed())
                chosen = i;
        }
    });
    // After a failed read the tag window is not opened.
    if (!read)
        return;
    m_tagPrinting(this, tags, chosen);
}

void TFPro2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore from minimised, so
    // restoring does not add the combo entries a second time.
    if (!event->spontaneous())
        FormShow();
}

void TFPro2::FormShow()
{
    guarded(m_ctx.messages, [this] {
        const CatalogueLists lists = m_catalogue->lists();
        ui->ComboBox1->addItems(lists.categories);
        ui->ComboBox2->addItems(lists.brands);
        ui->ComboBox3->addItems(lists.categories);
        ui->ComboBox4->addItems(lists.brands);
        ui->ComboBox5->addItems(lists.units);
        // The editor starts empty; AllStart picks the first entries for an add.
        for (QComboBox *list : { ui->ComboBox3, ui->ComboBox4, ui->ComboBox5 })
            list->setCurrentIndex(-1);
        // The first listing: the products, filtered by the state of the not-for-sale box.
        ShowGrid(Listing::Products);
    });
}

void TFPro2::ShowGrid(Listing listing)
{
    switch (listing) {
    case Listing::Products:
        // The Catalogue runs the query into the model and returns its text, which LSql shows.
        ui->LSql->setText(m_catalogue->showProducts(*m_products, ui->CheckBox1->isChecked()));
        break;
    case Listing::SpecialOffers:
        ui->LSql->setText(m_catalogue->showSpecialOffers(*m_products));
        break;
    case Listing::Search: {
        ProductSearch search;
        search.includeNotForSale = ui->CheckBox1->isChecked();
        // Only an index above 0 sets a filter. Index 0 or -1 leaves the category unset, so the
        // first entry searches every category. The brand check below works the same way.
        if (ui->ComboBox1->currentIndex() > 0)
            search.category = ui->ComboBox1->currentText();
        if (ui->ComboBox2->currentIndex() > 0)
            search.brand = ui->ComboBox2->currentText();
        // qMax turns -1 (no entry chosen) into column 0.
        search.column = SearchColumn(qMax(0, ui->ComboBox6->currentIndex()));
        search.text = ui->Edit1->text();
        ui->LSql->setText(m_catalogue->showSearch(*m_products, search));
        break;
    }
    case Listing::Shuaxin:
        // Re-runs the model's current query, for example after a write. LSql keeps the text of the
        // listing it repeats.
        m_products->refresh();
        break;
    }
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
        ui->DBGrid1->setColumnWidth(c, kColumnWidths[c]);
    // Like a data set after opening, the grid stands on its first row.
    if (m_products->rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_products->index(0, 0));
}

// Mode 1 enables the editor and hides append, delete and modify. Any other value disables the
// editor and shows those buttons. Both modes hide the four add and modify buttons, so callers show
// the ones they need afterwards.
void TFPro2::AllEnabledTrue(int mode)
{
    const bool editing = mode == 1;
    for (QWidget *w :
         std::initializer_list<QWidget *> { ui->ComboBox3, ui->ComboBox4, ui->ComboBox5, ui->Edit2,
                                            ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7,
                                            ui->Edit8, ui->Edit9, ui->CheckBox2, ui->CheckBox3 })
        w->setEnabled(editing);
    for (QWidget *w : { ui->BtnAppend, ui->BtnDelete, ui->BtnModify })
        w->setVisible(!editing);
    for (QWidget *w : { ui->BitBtn7, ui->BitBtn8, ui->BtnCancelModify, ui->BtnPost })
        w->hide();
}

void TFPro2::AllStart()
{
    for (QComboBox *list : { ui->ComboBox3, ui->ComboBox4, ui->ComboBox5 })
        list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    for (QLineEdit *e :
         { ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9 })
        e->clear();
    ui->CheckBox2->setChecked(false);
    // A new product starts as not special and for sale.
    ui->CheckBox3->setChecked(true);
}

qint64 TFPro2::currentProductId() const
{
    const QModelIndex current = ui->DBGrid1->currentIndex();
    if (!current.isValid())
        return 0;
    // Column 0 of the model holds the product id.
    return m_products->value(current.row(), 0).toLongLong();
}

bool TFPro2::loadEditor(qint64 productId)
{
    const std::optional<ProductDetails> p = m_catalogue->product(productId);
    if (!p)
        return false;
    // findText gives -1 for a value missing from the list. That blanks the combo, and editorEntry
    // then reads empty text.
    ui->ComboBox3->setCurrentIndex(ui->ComboBox3->findText(p->category));
    ui->ComboBox4->setCurrentIndex(ui->ComboBox4->findText(p->brand));
    ui->ComboBox5->setCurrentIndex(ui->ComboBox5->findText(p->unit));
    ui->Edit2->setText(p->code);
    ui->Edit3->setText(p->name);
    ui->Edit4->setText(p->pinyin);
    ui->Edit5->setText(p->purchasePrice);
    ui->Edit6->setText(p->retailPrice);
    ui->Edit7->setText(p->wholesalePrice);
    ui->Edit8->setText(p->origin);
    ui->Edit9->setText(p->memo);
    ui->CheckBox2->setChecked(p->special);
    ui->CheckBox3->setChecked(p->forSale);
    return true;
}

// Reads the editor exactly as typed and does no checking here. Any checking is left to the
// Catalogue's add and modify, whose field refusals come back through write.
ProductEntry TFPro2::editorEntry() const
{
    ProductEntry e;
    e.category = ui->ComboBox3->currentText();
    e.brand = ui->ComboBox4->currentText();
    e.unit = ui->ComboBox5->currentText();
    e.code = ui->Edit2->text();
    e.name = ui->Edit3->text();
    e.pinyin = ui->Edit4->text();
    e.purchasePrice = ui->Edit5->text();
    e.retailPrice = ui->Edit6->text();
    e.wholesalePrice = ui->Edit7->text();
    e.origin = ui->Edit8->text();
    e.memo = ui->Edit9->text();
    e.special = ui->CheckBox2->isChecked();
    e.forSale = ui->CheckBox3->isChecked();
    return e;
}

bool TFPro2::write(const std::function<void()> &body)
{
    // The field's enum value indexes this array: 0 focuses Edit2 and 7 focuses Edit9. The order of
    // ProductField must therefore match the order of these edits.
    return guardedAt<ProductField>(m_ctx.messages, body, [this](ProductField field) {
        QLineEdit *const fields[] = { ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5,
                                      ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9 };
        fields[int(field)]->setFocus();
    });
}

void TFPro2::BtnFindClick()
{
    // The editor is disabled before the search, so the window leaves edit mode even when the
    // search fails. BtnAllClick and Tejia do the same after their listing, whatever its result.
    AllEnabledTrue(0);
    guarded(m_ctx.messages, [this] { ShowGrid(Listing::Search); });
}

void TFPro2::BtnAllClick()
{
    guarded(m_ctx.messages, [this] { ShowGrid(Listing::Products); });
    AllEnabledTrue(0);
}

void TFPro2::Tejia()
{
    guarded(m_ctx.messages, [this] { ShowGrid(Listing::SpecialOffers); });
    AllEnabledTrue(0);
}

void TFPro2::BtnCloseClick()
{
    close();
}

void TFPro2::BtnAppendClick()
{
    AllEnabledTrue(1);
    // AllEnabledTrue hides the add buttons, so they are shown after it.
    AllStart();
    ui->BitBtn7->show();
    ui->BitBtn8->show();
    ui->Edit2->setFocus();
}

void TFPro2::BitBtn7Click()
{
    if (!write([this] { m_catalogue->add(editorEntry()); }))
        return;
    // Tells the user that a product added as not for sale appears only when the box above the grid
    // is ticked, since that box's state goes into the Products listing.
    m_ctx.messages.info(QStringLiteral("添加成功！暂不销售的产品，只有选中上面的选择框才能显示。"));
    // The editor is cleared and stays in add mode, ready for the next product, while the grid
    // reloads.
    AllStart();
    ui->Edit2->setFocus();
    guarded(m_ctx.messages, [this] { ShowGrid(Listing::Products); });
}

void TFPro2::BitBtn8Click()
{
    AllEnabledTrue(0);
}

void TFPro2::DBGrid1CellClick(const QModelIndex &index)
{
    // A click in any column loads its row, using the id in column 0.
    const qint64 id = m_products->value(index.row(), 0).toLongLong();
    bool loaded = false;
    guarded(m_ctx.messages, [&] { loaded = loadEditor(id); });
    // The mode changes only when the product loads. A click during an add or modify then leaves
    // edit mode, and the editor shows the clicked product in place of the typed values.
    if (loaded)
        AllEnabledTrue(0);
}

void TFPro2::BtnModifyClick()
{
    const qint64 id = currentProductId();
    if (id == 0) {
        // Saving an editor loaded from nothing would write a product nobody chose.
        m_ctx.messages.info(QStringLiteral("请先在列表中选择要修改的产品！"));
        return;
    }
    bool loaded = false;
    // When the read fails, guarded has already handled it, so this just returns. When the product
    // is gone, the user is told below.
    if (!guarded(m_ctx.messages, [&] { loaded = loadEditor(id); }))
        return;
    if (!loaded) {
        m_ctx.messages.info(QStringLiteral("这个产品已经被删除。"));
        return;
    }
    // Kept until the next modify. BtnPostClick writes to this id even if the grid's current row
    // has moved since.
    m_modifyId = id;
    AllEnabledTrue(1);
    ui->BtnCancelModify->show();
    ui->BtnPost->show();
}

void TFPro2::BtnPostClick()
{
    // After a refusal the window stays in edit mode, with the focus on the refused field.
    if (!write([this] { m_catalogue->modify(m_modifyId, editorEntry()); }))
        return;
    m_ctx.messages.info(QStringLiteral("修改成功！"));
    // Repeats the last listing so the grid shows the change. That puts the current row back on row
    // 0.
    guarded(m_ctx.messages, [this] { ShowGrid(Listing::Shuaxin); });
    AllEnabledTrue(0);
}

void TFPro2::BtnCancelModifyClick()
{
    AllEnabledTrue(0);
}

void TFPro2::BtnDeleteClick()
{
    const qint64 id = currentProductId();
    if (!guarded(m_ctx.messages, [&] { m_catalogue->remove(id); }))
        return;
    m_ctx.messages.info(QStringLiteral("删除产品成功！"));
    // Repeats the listing the deleted product was shown in.
    guarded(m_ctx.messages, [this] { ShowGrid(Listing::Shuaxin); });
}

} // namespace vxr
