#pragma once

#include "TagPrinter.h"
#include "till/TillPrinterSettings.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TTagPrintForm;
}

namespace vxr {

struct AppContext;

// Hang tags of a list of products: how many of each, a preview of the tag of
// the current row on this till's label size, and printing of the chosen rows
// or of all of them on the tag printer (打印设置).
class TTagPrintForm final : public QDialog
{
    Q_OBJECT
public:
    // Prints the tags; whatever it throws is reported as a printer error.
    using PrintHook = std::function<void(const QList<TagRun> &, const TillPrinterSettings &)>;

    // current: the row chosen (and selected) at the start.
    TTagPrintForm(AppContext &ctx, const QList<TagProduct> &products, int current,
                  QWidget *parent = nullptr);
    ~TTagPrintForm() override;

    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }

    static inline const QString PrintError = QStringLiteral("打印标签错误，请查看标签打印机设置！");

protected:
    // A copies box clicked or its count set makes its row the current and
    // chosen one; Enter or Tab there takes the count and goes to 打印选中,
    // Shift+Tab back to the list, from which Tab goes to the current row's copies.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DBGrid1CurrentChanged();
    void BtnPrintSelectedClick();
    void BtnPrintAllClick();

    void printRows(const QList<int> &rows);
    TagProduct productAt(int row) const;
    // The row of a copies box (or of the edit inside it); -1 for anything else.
    int rowOfCopies(const QObject *object) const;
    void chooseRow(int row);

    std::unique_ptr<Ui::TTagPrintForm> ui;
    AppContext &m_ctx;
    QList<TagProduct> m_products;
    TillPrinterSettings m_settings;
    PrintHook m_printHook;
};

} // namespace vxr
