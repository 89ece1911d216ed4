// The stock: 货品资料, goods in, colours and sizes, for administrators.

#include "WindowRegistry.h"
#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/Texts.h"
#include "stock/ui/TArticleForm.h"
#include "stock/ui/TColourSizeForm.h"
#include "stock/ui/TGoodsInForm.h"
#include "ui/TMain.h"

namespace vxr {

void registerStockWindows(WindowRegistry &registry)
{
    AppContext &context = registry.context();
    TMain &main = registry.mainWindow();
    // Checked each time a command is chosen, not at registration, so it follows whoever is signed
    // in at that moment; a non-administrator is told why and nothing opens.
    const auto forAdministrators = [&context] {
        if (context.login.isAdministrator())
            return true;
        context.messages.info(texts::NotAdministrator);
        return false;
    };
    main.addStockCommand(QStringLiteral("MnuArticles"), QStringLiteral("【货品资料】"),
                         [&registry, &context, forAdministrators] {
                             if (!forAdministrators())
                                 return;
                             // Each command builds a fresh modal form on the stack and destroys it
                             // when exec returns, so no form state carries over from one use to
                             // the next.
                             TArticleForm form(context, &registry.mainWindow());
                             form.exec();
                         });
    main.addStockCommand(QStringLiteral("MnuGoodsIn"), QStringLiteral("【进货单】"),
                         [&registry, &context, forAdministrators] {
                             if (!forAdministrators())
                                 return;
                             TGoodsInForm form(context, &registry.mainWindow());
                             form.exec();
                         });
    // Makes one command per list kind, so the colour and size commands share a single body and
    // differ only in the kind they hand to the form.
    const auto list = [&registry, &context, forAdministrators](ColourSizeList::Kind kind) {
        // kind is copied into the command, while registry and context are captured by reference
        // and read only when the command runs.
        return [&registry, &context, forAdministrators, kind] {
            if (!forAdministrators())
                return;
            TColourSizeForm form(context, kind, &registry.mainWindow());
            form.exec();
        };
    };
    main.addStockCommand(QStringLiteral("MnuColours"), QStringLiteral("【颜色】"),
                         list(ColourSizeList::Kind::Colour));
    main.addStockCommand(QStringLiteral("MnuSizes"), QStringLiteral("【尺码】"),
                         list(ColourSizeList::Kind::Size));
}

} // namespace vxr
