#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TAuditLogForm;
}

namespace vxr {

struct AppContext;
class PagedQueryModel;

// The operation log: who changed what, newest first, by a range of days, an
// operator, a kind and a text (a card, a product code); 导出 writes what it
// shows. Opens on today; created for each use.
class TAuditLogForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TAuditLogForm(AppContext &ctx, QWidget *parent = nullptr);
    ~TAuditLogForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BtnQueryClick();
    void BtnExportClick();
    void BtnCloseClick();

    std::unique_ptr<Ui::TAuditLogForm> ui;
    AppContext &m_ctx;
    PagedQueryModel *m_rows;
};

} // namespace vxr
