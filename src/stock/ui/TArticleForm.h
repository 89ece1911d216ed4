#pragma once

#include "stock/Articles.h"
#include "stock/ColourSizeLists.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TArticleForm;
}

namespace vxr {

struct AppContext;

// 货品资料: articles, their styles and a style's barcodes, made from its colour
// × size grid. The stock counters are shown, never typed.
class TArticleForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TArticleForm(AppContext &context, QWidget *parent = nullptr);
    ~TArticleForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BtnSearchClick();
    void grd_ArticlesRowChanged();
    void grd_StylesRowChanged();
    void BtnNewArticleClick();
    void BtnSaveArticleClick();
    void BtnAddStyleClick();
    void BtnMakeBarcodesClick();

    void RefreshArticles(qint64 selectId);
    void RefreshStyles(qint64 selectId);
    void RefreshGrid();
    ArticleInput typedArticle() const;
    qint64 chosenArticle() const;
    qint64 chosenStyle() const;

    std::unique_ptr<Ui::TArticleForm> ui;
    AppContext &m_context;
    Articles m_articles;
    QList<Article> m_found;
    QList<Style> m_styles;
    QList<ListEntry> m_colours, m_sizes;
};

} // namespace vxr
