// The shop's hardware beside the receipt printer: hang tags from the catalogue
// and from the product search, and the cash drawer on the receipt printer,
// opened after every posting that handles cash and by 【开钱箱】.

#include "ShopHardware.h"

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "data/AuditTrail.h"
#include "members/ui/TAddMoney_Frm.h"
#include "members/ui/TCashForm.h"
#include "retail/ui/TFrmGoodsQuery.h"
#include "retail/ui/TFrmPayType.h"
#include "sales/ui/TPayType_Frm.h"
#include "till/CashDrawer.h"
#include "till/TillPrinterSettings.h"
#include "till/ui/ReceiptPrinter.h"
#include "till/ui/TTagPrintForm.h"
#include "ui/TMain.h"
#include "widgets/HandlerGuard.h"

#include <QObject>

namespace vxr {

namespace {

// Keeps the drawer beside the main window, which outlives every window that
// opens it.
class DrawerKeeper final : public QObject
{
    Q_OBJECT
public:
    DrawerKeeper(QObject *parent, Messages &messages)
        : QObject(parent),
          drawer(
                  messages, [] { return TillPrinterSettings::load().drawerOnReceiptPrinter; },
                  receiptPrinterQueue())
    {
        setObjectName(QStringLiteral("TillCashDrawer"));
    }

    CashDrawer drawer;
};

} // namespace

CashDrawer &tillCashDrawer(const WindowRegistry &registry)
{
    return registry.mainWindow().findChild<DrawerKeeper *>()->drawer;
}

void openTagPrinting(AppContext &ctx, QWidget *parent, const QList<TagProduct> &products,
                     int current)
{
    if (products.isEmpty()) {
        ctx.messages.info(QStringLiteral("列表中没有产品，没有标签可打印！"));
        return;
    }
    TTagPrintForm form(ctx, products, current, parent);
    form.exec();
}

void registerShopHardware(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    TMain &main = registry.mainWindow();
    CashDrawer &drawer = (new DrawerKeeper(&main, context.messages))->drawer;

    if (auto *payment = registry.find<TPayType_Frm>())
        payment->setCashDrawer(&drawer);
    if (auto *payment = registry.find<TFrmPayType>())
        payment->setCashDrawer(&drawer);
    if (auto *topUp = registry.find<TAddMoney_Frm>())
        topUp->setCashDrawer(&drawer);
    if (auto *redemption = registry.find<TCashForm>())
        redemption->setCashDrawer(&drawer);
    if (auto *search = registry.find<TFrmGoodsQuery>()) {
        search->setTagPrinting(
                [&context](QWidget *parent, const QList<TagProduct> &products, int current) {
                    openTagPrinting(context, parent, products, current);
                });
    }

    // Any operator at the till may open the drawer; an opening on demand is
    // recorded in the audit trail (the openings after postings are the postings').
    main.addMenuCommand(
            QStringLiteral("MnuOpenDrawer"), QStringLiteral("【开钱箱】"), [&drawer, &context] {
                if (drawer.open())
                    guarded(context.messages,
                            [&] { AuditTrail(context.db).record(audit::DrawerOpened, QString()); });
            });
}

} // namespace vxr

#include "ShopHardware.moc"
