#pragma once

#include "stock/Articles.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TGoodsInForm;
}

namespace vxr {

struct AppContext;

// 进货单: barcodes scanned (one piece each) or quantities typed into a style's
// colour × size grid; 保存 posts the receipt in one go. A posted receipt is not
// changed: 冲销 reverses it.
class TGoodsInForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TGoodsInForm(AppContext &context, QWidget *parent = nullptr);
    ~TGoodsInForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void edt_BarcodeReturn();
    void edt_KuanCardReturn();
    void BtnGridAddClick();
    void BtnDeleteLineClick();
    void BtnSaveClick();
    void BtnReverseClick();
    void grd_LinesChanged();

    // Adds pieces to the barcode's line, making the line when it has none.
    void addPieces(const BarcodeInfo &barcode, qint64 pieces);
    void RefreshTotal();
    void ClearBill();

    std::unique_ptr<Ui::TGoodsInForm> ui;
    AppContext &m_context;
    QList<BarcodeInfo> m_lines; // one per row of grd_Lines
    QList<BarcodeInfo> m_style; // the barcodes behind grd_Grid
    QList<qint64> m_gridColours, m_gridSizes;
};

} // namespace vxr
