/*
 * Dialog that shows the audit trail through AuditLog. Each show the program asks for sets both
 * dates to today, refills the operator list, runs a query and focuses the text box. A query builds
 * an AuditFilter from the widgets and has AuditLog fill the one PagedQueryModel the grid displays.
 * Export reads that same model back through AuditLog::sheet, so it writes whatever the last query
 * left there.
 */
#include "TAuditLogForm.h"

#include "audit/AuditLog.h"
#include "data/AppContext.h"
#include "data/AuditTrail.h"
#include "data/Clock.h"
#include "data/PagedQueryModel.h"
#include "export/ui/ExportRun.h"
#include "ui_TAuditLogForm.h"
#include "widgets/DialogKeys.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WindowFrames.h"

#include <QHeaderView>
#include <QShowEvent>

namespace vxr {

namespace {

// First entry of the kind box; choosing it leaves the filter's kind empty, which means no kind
// filter.
const QString kAll = QStringLiteral("全部");

} // namespace

TAuditLogForm::TAuditLogForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TAuditLogForm>()),
      m_ctx(ctx),
      m_rows(new PagedQueryModel(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TAuditLogForm"));
    fixWindowSize(this, QSize(980, 600));
    applyKeyboardRules(this, true);
    ui->DBGrid1->setModel(m_rows);
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ui->cbKind->addItem(kAll);
    ui->cbKind->addItems(audit::kinds());
    connect(ui->BtnQuery, &QPushButton::clicked, this, &TAuditLogForm::BtnQueryClick);
    connect(ui->BtnExport, &QPushButton::clicked, this, &TAuditLogForm::BtnExportClick);
    connect(ui->BtnClose, &QPushButton::clicked, this, &TAuditLogForm::BtnCloseClick);
}

TAuditLogForm::~TAuditLogForm() = default;

void TAuditLogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window; only
    // shows the program requests reset the dates and query again.
    if (!event->spontaneous())
        FormShow();
}

void TAuditLogForm::FormShow()
{
    const QDate today = m_ctx.clock.now().date();
    ui->DateTimePicker1->setDate(today);
    ui->DateTimePicker2->setDate(today);
    guarded(m_ctx.messages, [&] {
        // The names are fetched before the box is cleared, so a failing lookup leaves the box as
        // it was.
        const QStringList names = AuditLog(m_ctx.db).operators();
        ui->cbOperator->clear();
        // An empty first entry; choosing it gives an empty operatorName, which means no operator
        // filter.
        ui->cbOperator->addItem(QString());
        ui->cbOperator->addItems(names);
    });
    BtnQueryClick();
    ui->edtText->setFocus();
}

void TAuditLogForm::BtnQueryClick()
{
    AuditFilter filter;
    filter.from = ui->DateTimePicker1->date();
    filter.to = ui->DateTimePicker2->date();
    filter.operatorName = ui->cbOperator->currentText();
    if (ui->cbKind->currentText() != kAll)
        filter.kind = ui->cbKind->currentText();
    filter.text = ui->edtText->text();
    // Columns are fitted to their contents only when guarded returns true.
    if (guarded(m_ctx.messages, [&] { AuditLog(m_ctx.db).show(*m_rows, filter); }))
        ui->DBGrid1->resizeColumnsToContents();
}

void TAuditLogForm::BtnExportClick()
{
    // Each day goes into the file name as eight digits, giving 操作日志_<from>-<to>.xlsx.
    const auto day = [](const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")); };
    // The name uses the pickers as they are now, which need not be the dates of the query the grid
    // shows.
    exportSheet(this, m_ctx, AuditLog::sheet(*m_rows),
                QStringLiteral("操作日志_%1-%2.xlsx")
                        .arg(day(ui->DateTimePicker1->date()), day(ui->DateTimePicker2->date())));
}

void TAuditLogForm::BtnCloseClick()
{
    close();
}

} // namespace vxr
