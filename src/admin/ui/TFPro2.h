#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TFPro2;
}

namespace vxr {

struct AppContext;
class Catalogue;
class PagedQueryModel;
struct ProductEntry;
struct TagProduct;

// The product catalogue of code-scanning mode: lists, finds, adds, changes and
// deletes the products the consumption window looks codes up in. Created for
// each use and destroyed when it closes.
class TFPro2 final : public QDialog
{
    Q_OBJECT
public:
    // Opens the hang tags of the products, the one at current chosen.
    using TagPrinting =
            std::function<void(QWidget *parent, const QList<TagProduct> &products, int current)>;

    explicit TFPro2(AppContext &ctx, QWidget *parent = nullptr);
    ~TFPro2() override;

    // Without it the window offers no tags.
    void setTagPrinting(TagPrinting printing);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What ShowGrid lists: the products of the for-sale box, the special offers,
    // the search of the find controls, or the last list again.
    enum class Listing { Products, SpecialOffers, Search, Shuaxin };

    void FormShow();
    void BtnFindClick();
    void BtnAllClick();
    void Tejia();
    void BtnCloseClick();
    void BtnAppendClick();
    void BitBtn7Click();
    void BitBtn8Click();
    void BtnModifyClick();
    void BtnPostClick();
    void BtnCancelModifyClick();
    void BtnDeleteClick();
    void DBGrid1CellClick(const QModelIndex &index);
    // The tags of the products the grid lists, the current one chosen.
    void BtnPrintTagsClick();

    void ShowGrid(Listing listing);
    void AllEnabledTrue(int mode);
    void AllStart();
    // The product of the grid's current row; 0 when there is none.
    qint64 currentProductId() const;
    // Loads the product into the editor; false when it is gone.
    bool loadEditor(qint64 productId);
    ProductEntry editorEntry() const;
    // Runs a write of the editor; a refusal puts the focus on its field.
    bool write(const std::function<void()> &body);

    std::unique_ptr<Ui::TFPro2> ui;
    AppContext &m_ctx;
    std::unique_ptr<Catalogue> m_catalogue;
    PagedQueryModel *m_products;
    qint64 m_modifyId = 0;
    TagPrinting m_tagPrinting;
};

} // namespace vxr
