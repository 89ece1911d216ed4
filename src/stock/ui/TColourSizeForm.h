#pragma once

#include "stock/ColourSizeLists.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TColourSizeForm;
}

namespace vxr {

struct AppContext;

// The colours or the sizes of the stock: name, order and whether they are
// offered. Deleting a used one hides it.
class TColourSizeForm final : public QDialog
{
    Q_OBJECT
public:
    TColourSizeForm(AppContext &context, ColourSizeList::Kind kind, QWidget *parent = nullptr);
    ~TColourSizeForm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void RefreshList(qint64 selectId);
    void grd_ListRowChanged();
    void BtnAddClick();
    void BtnModifyClick();
    void BtnDeleteClick();
    // The row chosen in the list; nothing when none is.
    const ListEntry *chosen() const;

    std::unique_ptr<Ui::TColourSizeForm> ui;
    AppContext &m_context;
    ColourSizeList m_list;
    QList<ListEntry> m_entries;
};

} // namespace vxr
