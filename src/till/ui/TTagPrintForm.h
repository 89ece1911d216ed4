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

private:
    void DBGrid1CurrentChanged();
    void BtnPrintSelectedClick();
    void BtnPrintAllClick();

    void printRows(const QList<int> &rows);
    TagProduct productAt(int row) const;

    std::unique_ptr<Ui::TTagPrintForm> ui;
    AppContext &m_ctx;
    QList<TagProduct> m_products;
    TillPrinterSettings m_settings;
    PrintHook m_printHook;
};

} // namespace vxr
