#pragma once

#include <QDate>
#include <QDialog>

#include <memory>

class QStandardItemModel;

namespace Ui {
class TStoredValueReport;
}

namespace vxr {

struct AppContext;

// The liability report: the stored value and the points owed to members at the
// start and the end of a range of days and what changed them, by day and by
// operator, and the members whose balances disagree with their ledger. Opens on
// today; created for each use and destroyed when it closes.
class TStoredValueReport final : public QDialog
{
    Q_OBJECT
public:
    explicit TStoredValueReport(AppContext &ctx, QWidget *parent = nullptr);
    ~TStoredValueReport() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BtnExportClick();
    void ShowReport();

    std::unique_ptr<Ui::TStoredValueReport> ui;
    AppContext &m_ctx;
    QStandardItemModel *m_days;
    QStandardItemModel *m_operators;
    QStandardItemModel *m_mismatches;
    QStandardItemModel *m_topUps;
    // The range the figures shown were counted for; what 导出 writes.
    QDate m_from, m_to;
    bool m_counted = false;
};

} // namespace vxr
