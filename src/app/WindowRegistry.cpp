#include "WindowRegistry.h"

#include "data/AppContext.h"
#include "data/LoginContext.h"
#include "data/Messages.h"
#include "data/ShopSettings.h"
#include "ui/TLoginForm.h"
#include "ui/TMain.h"
#include "ui/Tzephlon.h"
#include "sales/ui/ReceiptPrinter.h"
#include "sales/ui/TPayType_Frm.h"
#include "sales/ui/TSale3Form.h"

#include <QDialog>

#include <QDesktopServices>

namespace vxr {

ConsumptionWindow consumptionWindowFor(const QString &saoMaYes)
{
    const QString mode = saoMaYes.trimmed();
    if (mode == QLatin1String("1"))
        return ConsumptionWindow::CodeScanning;
    if (mode == QLatin1String("2"))
        return ConsumptionWindow::RetailBill;
    return ConsumptionWindow::ManualEntry;
}

WindowRegistry::WindowRegistry(AppContext &context, EndProgram endProgram, UrlOpener urlOpener)
    : m_context(context)
    , m_endProgram(std::move(endProgram))
    , m_urlOpener(urlOpener ? std::move(urlOpener)
                            : UrlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); }))
{
    // Start-up order: the picture, the main window, the login window, then the
    // work windows as they join the program.
    m_splash = std::make_unique<Tzephlon>();
    m_main = std::make_unique<TMain>(*this);
    m_login = std::make_unique<TLoginForm>(*this);
    m_sale3 = std::make_unique<TSale3Form>(context);
    m_payment = std::make_unique<TPayType_Frm>(context);

    m_sale3->setPaymentDialog(m_payment.get());
    m_payment->setPrintHook([&context](const ReceiptRequest &request) { printReceipt(context, request); });
    setConsumptionWindow(ConsumptionWindow::CodeScanning, m_sale3.get());

    QObject::connect(m_splash.get(), &Tzephlon::finished, m_login.get(), &QWidget::show);
}

WindowRegistry::~WindowRegistry()
{
    // The consumption window holds the payment dialog; let go of it first.
    m_sale3->setPaymentDialog(nullptr);
}

void WindowRegistry::start()
{
    m_splash->show();
}

void WindowRegistry::addWorkWindow(QWidget *window)
{
    m_workWindows.append(window);
}

void WindowRegistry::CloseWorkWindows()
{
    for (const QPointer<QWidget> &window : std::as_const(m_workWindows)) {
        if (window)
            window->close();
    }
}

void WindowRegistry::setConsumptionWindow(ConsumptionWindow kind, QWidget *window)
{
    m_consumptionWindows[kind] = window;
}

QWidget *WindowRegistry::consumptionWindow() const
{
    const auto it = m_consumptionWindows.find(consumptionWindowFor(m_context.settings.SaoMaYes));
    return it == m_consumptionWindows.end() ? nullptr : it->second.data();
}

void WindowRegistry::openConsumptionWindow() const
{
    auto *dialog = qobject_cast<QDialog *>(consumptionWindow());
    if (!dialog) {
        m_context.messages.info(texts::SalesModeNotAvailable);
        return;
    }
    dialog->exec();
}

bool WindowRegistry::mayOpenSettings() const
{
    if (m_context.login.isAdministrator())
        return true;
    m_context.messages.info(texts::NotAdministrator);
    return false;
}

bool WindowRegistry::mayOpenCatalogue() const
{
    if (readSalesMode(m_context.db) == QLatin1String("1"))
        return true;
    m_context.messages.info(texts::CatalogueNeedsScanning);
    return false;
}

void WindowRegistry::openUrl(const QUrl &url) const
{
    m_urlOpener(url);
}

void WindowRegistry::endProgram(int exitCode) const
{
    m_endProgram(exitCode);
}

} // namespace vxr
