#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFTongji;
}

namespace vxr {

struct AppContext;
class PagedQueryModel;

// Sales statistics: the totals and the sale lines of a range of days. Opens on
// today's figures; created for each use and destroyed when it closes.
class TFTongji final : public QDialog
{
    Q_OBJECT
public:
    explicit TFTongji(AppContext &ctx, QWidget *parent = nullptr);
    ~TFTongji() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void MyTongji();

    std::unique_ptr<Ui::TFTongji> ui;
    AppContext &m_ctx;
    PagedQueryModel *m_lines;
};

} // namespace vxr
