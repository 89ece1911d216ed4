/*
 * Checks and saves the shop's settings row (DataSeting) in two parts, the basic settings and the
 * receipt settings. Each save copies the in-memory m_settings into next and writes the checked
 * typed values into that copy. Then, in one transaction, it compares the row as now stored with
 * next for the audit record, updates the row, and inserts one if the update touched nothing.
 * Checks throw SettingsRefusal with the field before any transaction opens. m_settings is replaced
 * only after commit, so a failed save leaves it as it was.
 */
#include "SettingsStore.h"

#include "data/AuditTrail.h"
#include "data/InputChecks.h"
#include "data/ProgramSettings.h"
#include "data/Query.h"
#include "data/ShopSettings.h"
#include "data/Transaction.h"

namespace vxr {

const QString SettingsStore::CashSetingMessage = QStringLiteral("兑分设置只能是数字");
const QString SettingsStore::JifenSetingMessage = QStringLiteral("积分设置只能是数字");
const QString SettingsStore::TopUpConfirmLimitMessage =
        QStringLiteral("充值确认金额只能是不小于0的数字");

namespace {

// Every setting of the row, for the audit trail: what the save changed.
AuditChanges settingsChanges(const ShopSettings &before, const ShopSettings &after)
{
    AuditChanges changes;
    changes.compare(QStringLiteral("最低兑换积分"), before.CashSeting, after.CashSeting)
            .compare(QStringLiteral("每100元积分"), before.JifenSeting, after.JifenSeting)
            .compare(QStringLiteral("允许修改积分"), before.JifenModiYesOrNo,
                     after.JifenModiYesOrNo)
            .compare(QStringLiteral("允许修改金额"), before.JinEModiYesOrNo, after.JinEModiYesOrNo)
            .compare(QStringLiteral("销售方式"), before.SaoMaYes, after.SaoMaYes)
            .compare(QStringLiteral("自动打印"), before.PrintYesOrNo, after.PrintYesOrNo)
            .compare(QStringLiteral("小票宽度"), before.PrintBig, after.PrintBig)
            .compare(QStringLiteral("标题"), before.Biaoti, after.Biaoti);
    // Pointers to members let one loop compare piaowei1 to piaowei5, labelled 票尾1 to 票尾5.
    const QString ShopSettings::*const footers[] = {
        &ShopSettings::piaowei1, &ShopSettings::piaowei2, &ShopSettings::piaowei3,
        &ShopSettings::piaowei4, &ShopSettings::piaowei5
    };
    for (int i = 0; i < 5; ++i)
        changes.compare(QStringLiteral("票尾%1").arg(i + 1), before.*footers[i], after.*footers[i]);
    return changes;
}

// The row as it stands now (another till may have saved since this one read it).
ShopSettings storedSettings(const Database &db, const ShopSettings &inMemory)
{
    // Starts from the in-memory copy, and loadShopSettings then reads the stored row over it.
    ShopSettings stored = inMemory;
    loadShopSettings(db, stored);
    return stored;
}

constexpr int kTitleChars = 30;
constexpr int kFooterChars = 60;

// The columns and the settings hold whole numbers: a point or an empty text
// is refused like a letter, so nothing is half-written.
int wholeSetting(const QString &text, const QString &message, SettingsField field)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // isDigitsText refuses "12.5", "-3" and "+3", and ok refuses digits too long for an int, such
    // as "99999999999".
    if (text.isEmpty() || !isDigitsText(text) || !ok)
        throw SettingsRefusal(message, { field });
    return value;
}

QString fitting(const QString &text, int maxChars, const QString &fieldName, SettingsField field,
                int index = 0)
{
    try {
        return storableText(text, maxChars, fieldName);
    } catch (const Refusal &refusal) {
        // The refusal carries the field and, for footers, the footer's index, so the window can
        // mark the exact box.
        throw SettingsRefusal(refusal.message(), { field, index });
    }
}

} // namespace

QString SettingsStore::storedSalesMode() const
{
    return readSalesMode(m_db);
}

void SettingsStore::saveBasic(const BasicSettingsEntry &entry) const
{
    const QString cash = entry.cashSeting.trimmed();
    const QString points = entry.jifenSeting.trimmed();
    // isNumericText is checked first with the same message; wholeSetting then also refuses numbers
    // that are not whole.
    if (!isNumericText(cash))
        throw SettingsRefusal(CashSetingMessage, { SettingsField::CashSeting });
    if (!isNumericText(points))
        throw SettingsRefusal(JifenSetingMessage, { SettingsField::JifenSeting });
    ShopSettings next = m_settings;
    next.CashSeting = wholeSetting(cash, CashSetingMessage, SettingsField::CashSeting);
    next.JifenSeting = wholeSetting(points, JifenSetingMessage, SettingsField::JifenSeting);
    next.JifenModiYesOrNo = entry.pointsEditable ? 1 : 0;
    next.JinEModiYesOrNo = entry.priceEditable ? 1 : 0;
    next.SaoMaYes = entry.salesMode;
    static const QStringList modes { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("3") };
    if (!modes.contains(next.SaoMaYes))
        throw Refusal(QStringLiteral("销售方式只能是0、1、2或3。"));
    std::optional<Money> topUpLimit;
    if (entry.topUpConfirmLimit) {
        // The limit is checked only when it was entered. Text that does not parse, or a negative
        // amount, is refused; 0 is accepted.
        topUpLimit = Money::parseTyped(entry.topUpConfirmLimit->trimmed());
        if (!topUpLimit || topUpLimit->isNegative())
            throw SettingsRefusal(TopUpConfirmLimitMessage, { SettingsField::TopUpConfirmLimit });
    }

    Transaction tx(m_db);
    // The comparison is made against the row as stored, so values another till saved since this
    // one read them are recorded as changed too.
    AuditChanges changes = settingsChanges(storedSettings(m_db, m_settings), next);
    if (topUpLimit)
        changes.compare(QStringLiteral("充值确认金额"),
                        ProgramSettings(m_db).topUpConfirmLimit().toGeneralText(),
                        topUpLimit->toGeneralText());
    // This update has no WHERE clause, so it applies to every row of DataSeting; rowsAffected 0
    // means the table is empty.
    Query q(m_db,
            QStringLiteral("UPDATE DataSeting SET CashSeting = :cash, JifenSeting = :points, "
                           "JifenModiYesOrNo = :pointsEditable, JinEModiYesOrNo = :priceEditable, "
                           "SaoMaYes = :mode"));
    q.bind(QStringLiteral(":cash"), next.CashSeting)
            .bind(QStringLiteral(":points"), next.JifenSeting)
            .bind(QStringLiteral(":pointsEditable"), next.JifenModiYesOrNo)
            .bind(QStringLiteral(":priceEditable"), next.JinEModiYesOrNo)
            .bind(QStringLiteral(":mode"), next.SaoMaYes)
            .exec();
    if (q.rowsAffected() == 0)
        insertRow(next);
    // The limit is written in the same transaction, so it commits or fails together with the row
    // and the audit record.
    if (topUpLimit)
        ProgramSettings(m_db).setTopUpConfirmLimit(*topUpLimit);
    // A save that changed nothing leaves nothing to record.
    if (!changes.isEmpty())
        AuditTrail(m_db).record(audit::SettingsSaved, QStringLiteral("基本设置"), changes);
    tx.commit();
    m_settings = next;
}

void SettingsStore::saveReceipt(const ReceiptSettings &receipt) const
{
    ShopSettings next = m_settings;
    next.PrintYesOrNo = receipt.autoPrint ? 1 : 0;
    // 1 stays 1; any other paper width is stored as 2.
    next.PrintBig = receipt.paperWidth == 1 ? 1 : 2;
    next.Biaoti = fitting(receipt.title, kTitleChars, QStringLiteral("标题"), SettingsField::Title);
    QString *footers[] = { &next.piaowei1, &next.piaowei2, &next.piaowei3, &next.piaowei4,
                           &next.piaowei5 };
    for (int i = 0; i < 5; ++i)
        *footers[i] = fitting(receipt.footers[size_t(i)], kFooterChars,
                              QStringLiteral("票尾%1").arg(i + 1), SettingsField::Footer, i);

    Transaction tx(m_db);
    const AuditChanges changes = settingsChanges(storedSettings(m_db, m_settings), next);
    Query q(m_db,
            QStringLiteral("UPDATE DataSeting SET PrintYesOrNo = :print, PrintBig = :width, "
                           "Biaoti = :title, piaowei1 = :f1, piaowei2 = :f2, piaowei3 = :f3, "
                           "piaowei4 = :f4, piaowei5 = :f5 "
                           "WHERE SetingID = (SELECT MIN(SetingID) FROM DataSeting)"));
    q.bind(QStringLiteral(":print"), next.PrintYesOrNo)
            .bind(QStringLiteral(":width"), next.PrintBig)
            .bind(QStringLiteral(":title"), next.Biaoti);
    for (int i = 0; i < 5; ++i)
        q.bind(QStringLiteral(":f%1").arg(i + 1), *footers[i]);
    q.exec();
    // An insert writes every column from next, so basic settings not touched here come from
    // m_settings.
    if (q.rowsAffected() == 0)
        insertRow(next);
    if (!changes.isEmpty())
        AuditTrail(m_db).record(audit::SettingsSaved, QStringLiteral("小票设置"), changes);
    tx.commit();
    m_settings = next;
}

void SettingsStore::insertRow(const ShopSettings &s) const
{
    // All thirteen columns are bound from one ShopSettings, and the database gives the new row its
    // SetingID.
    Query q(m_db,
            QStringLiteral("INSERT INTO DataSeting (CashSeting, JifenSeting, JifenModiYesOrNo, "
                           "JinEModiYesOrNo, PrintYesOrNo, PrintBig, Biaoti, piaowei1, piaowei2, "
                           "piaowei3, piaowei4, piaowei5, SaoMaYes) VALUES (:cash, :points, "
                           ":pointsEditable, :priceEditable, :print, :width, :title, :f1, :f2, "
                           ":f3, :f4, :f5, :mode)"));
    q.bind(QStringLiteral(":cash"), s.CashSeting)
            .bind(QStringLiteral(":points"), s.JifenSeting)
            .bind(QStringLiteral(":pointsEditable"), s.JifenModiYesOrNo)
            .bind(QStringLiteral(":priceEditable"), s.JinEModiYesOrNo)
            .bind(QStringLiteral(":print"), s.PrintYesOrNo)
            .bind(QStringLiteral(":width"), s.PrintBig)
            .bind(QStringLiteral(":title"), s.Biaoti)
            .bind(QStringLiteral(":f1"), s.piaowei1)
            .bind(QStringLiteral(":f2"), s.piaowei2)
            .bind(QStringLiteral(":f3"), s.piaowei3)
            .bind(QStringLiteral(":f4"), s.piaowei4)
            .bind(QStringLiteral(":f5"), s.piaowei5)
            .bind(QStringLiteral(":mode"), s.SaoMaYes)
            .exec();
}

} // namespace vxr
