/*
 * Loads and saves this machine's tag printer, tag size and drawer choice in an INI file through
 * QSettings, at a path taken from the environment or from the user's config location.
 */
#include "TillPrinterSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace vxr {

namespace {

const QString kTagPrinter = QStringLiteral("Tags/Printer");
const QString kTagSize = QStringLiteral("Tags/Size");
const QString kDrawer = QStringLiteral("Drawer/OnReceiptPrinter");

// Stored by name, so a file stays readable when sizes are added.
QString sizeKey(TagSize size)
{
    // The key is the paper size, so a 40 by 30 mm paper is stored as "40x30"; arg on a double
    // writes no trailing zeros.
    const QSizeF paper = TagLayout::paperMm(size);
    return QStringLiteral("%1x%2").arg(paper.width()).arg(paper.height());
}

} // namespace

QString TillPrinterSettings::defaultPath()
{
    // A non-empty VXR_TILL_SETTINGS wins; an empty one counts as unset.
    const QString named = qEnvironmentVariable("VXR_TILL_SETTINGS");
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/vexaro/till.ini");
}

TillPrinterSettings TillPrinterSettings::load(const QString &path)
{
    const QSettings file(path, QSettings::IniFormat);
    TillPrinterSettings settings;
    settings.tagPrinter = file.value(kTagPrinter).toString();
    const QString size = file.value(kTagSize).toString();
    // A stored size that no known size matches, or no stored size at all, leaves the default.
    for (TagSize known : TagLayout::sizes()) {
        if (sizeKey(known) == size)
            settings.tagSize = known;
    }
    settings.drawerOnReceiptPrinter = file.value(kDrawer, false).toBool();
    return settings;
}

void TillPrinterSettings::save(const QString &path) const
{
    // The folder is made first, so the file can be written on a machine where its path does not
    // exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kTagPrinter, tagPrinter);
    file.setValue(kTagSize, sizeKey(tagSize));
    file.setValue(kDrawer, drawerOnReceiptPrinter);
    // sync writes the file now, so status() reports a failure here rather than later.
    file.sync();
    if (file.status() != QSettings::NoError)
        throw std::runtime_error(
                QStringLiteral("不能保存本机的打印设置：%1").arg(path).toStdString());
}

} // namespace vxr
