#pragma once

#include "till/TagLayout.h"

#include <QList>

class QWidget;

namespace vxr {

struct AppContext;
class CashDrawer;
class WindowRegistry;

// This till's cash drawer, made by registerShopHardware; it lives as long as
// the main window.
CashDrawer &tillCashDrawer(const WindowRegistry &registry);

// The hang-tag window for the products, the one at current chosen, modal over
// the parent; an empty list is refused with a message instead.
void openTagPrinting(AppContext &ctx, QWidget *parent, const QList<TagProduct> &products,
                     int current);

} // namespace vxr
