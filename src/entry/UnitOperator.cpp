/*
 * Builds the modal bulk-deletion dialog: a fixed-size grid bound to m_cdsload, with a tick column,
 * over a bar of five buttons wired to the click handlers. A query runs the listing statement
 * through the session's data service into m_cdsoper, and loadRows then selects the grid's fields
 * from it into m_cdsload. Until the first query succeeds, m_queried stays false, and ticking and
 * deleting do nothing. A deletion asks first, stamps the batch with the service's time and the
 * operator code, executes it, and then queries again whatever the outcome. The column layout is
 * loaded at construction and saved once per showing, on done or on close.
 */
#include "entry/UnitOperator.h"

#include "common/global.h"
#include "entry/OperatorStatements.h"
#include "ui/AdvDBEh.h"
#include "ui/ColorOption.h"
#include "ui/ErrorBox.h"
#include "ui/FlatControls.h"
#include "ui/WaitCursor.h"
#include "ui/MessageBoxes.h"
#include "ui/QueryGridHeader.h"
#include "ui/QueryGridRules.h"

#include <QCloseEvent>
#include <QFrame>

#include <exception>

using namespace OperatorStatements;

namespace {

constexpr int kClientWidth = 598;
constexpr int kClientHeight = 336;
// The button bar takes the bottom 41 pixels, and the grid fills the rest: 336 − 41 = 295 high.
constexpr int kButtonBarHeight = 41;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

} // namespace

TFrmOperator::TFrmOperator(const ModuleSession &session, QWidget *owner, const QString &pageText)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_session(session),
      m_pageText(pageText),
      m_cdsload(FieldDefs()),
      m_cdsoper(FieldDefs())
{
    setObjectName(QStringLiteral("FrmOperator"));
    setWindowTitle(QStringLiteral("退货商品成批操作"));
    setFont(ModuleFont(12));
    setFixedSize(kClientWidth, kClientHeight);
    SetBackgroundNumber(this, kModuleBackground);
    // The dialog's message boxes are its own.
    m_session.ui = m_session.ui.ownedBy(this);
    buildGrid();
    buildButtonBar();
    // Runs only after buildGrid, once every column from Fields() has been added for the layout to
    // apply to.
    m_grid->LoadGridLayout(QString::fromLatin1(kIniFileName), QString::fromLatin1(kLayoutSection), QString());
}

TFrmOperator::~TFrmOperator() = default;

void TFrmOperator::buildGrid()
{
    m_grid = new TAdvDBGridEh(m_session.ui, this);
    m_grid->setObjectName(QStringLiteral("dgdview"));
    m_grid->setGeometry(0, 0, kClientWidth, kClientHeight - kButtonBarHeight);
    for (const OperatorField &f : Fields())
        m_grid->AddColumn(f.def.name, f.title, f.width);
    // The result is used without a null check, so kTickField must be one of the fields that
    // Fields() lists.
    TColumnEh *tick = m_grid->ColumnByField(QString::fromLatin1(kTickField));
    tick->SetCheckBox(true);
    tick->SetAlignment(Qt::AlignCenter);
    // The grid edits m_cdsload, so ticks land in the displayed table, never in m_cdsoper.
    m_grid->SetDataSet(&m_cdsload);
    m_grid->SetAutoSorted(true);
    m_grid->SetShowSumCount(false);
    m_grid->SetAllowUpdate(true);

    const QColor background = ColorFromNumber(kModuleBackground);
    // Both alternating row colours are the module background, so rows are not striped.
    m_grid->SetRowColors(background, background);
    QPalette viewport = m_grid->viewport()->palette();
    viewport.setColor(QPalette::Window, background);
    m_grid->viewport()->setPalette(viewport);
    m_grid->viewport()->setAutoFillBackground(true);
    m_grid->SetModuleTitleLook(background);
    // The frozen column's title bar takes the title colours as it is made.
    m_grid->SetFrozenCols(1);
}

void TFrmOperator::buildButtonBar()
{
    m_panel2 = new QFrame(this);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setGeometry(0, kClientHeight - kButtonBarHeight, kClientWidth, kButtonBarHeight);
    SetBackgroundNumber(m_panel2, kModuleBackground);
    const struct {
        const char *name;
        const char *caption;
        void (TFrmOperator::*click)();
    } buttons[] = {
        {"btnquery", "查  询(&Q)", &TFrmOperator::btnqueryClick},
        {"btnAllselect", "全  选(&A)", &TFrmOperator::btnAllselectClick},
        {"btnNoselect", "全不选(&N)", &TFrmOperator::btnNoselectClick},
        {"btnload", "删  除(&O)", &TFrmOperator::btnloadClick},
        {"btncancel", "取  消(&C)", &TFrmOperator::btncancelClick},
    };
    const int count = int(std::size(buttons));
    // With five buttons: (598 − 5·75) / 6 = 223 / 6 = 37 by integer division, so the buttons start
    // at x = 37, 149, 261, 373 and 485, and the last one ends at 560. They sit (41 − 25) / 2 = 8
    // pixels from the top.
    const int gap = (kClientWidth - count * kButtonWidth) / (count + 1);
    for (int i = 0; i < count; ++i) {
        auto *button = new TFlatButton(QString::fromUtf8(buttons[i].caption), m_panel2);
        button->setObjectName(QLatin1String(buttons[i].name));
        button->setGeometry(gap + i * (kButtonWidth + gap), (kButtonBarHeight - kButtonHeight) / 2, kButtonWidth,
                            kButtonHeight);
        connect(button, &QPushButton::clicked, this, buttons[i].click);
    }
}

TFlatButton *TFrmOperator::Button(const QString &name) const
{
    // findChild returns null when no button of the bar has that name.
    return m_panel2->findChild<TFlatButton *>(name);
}

// ---- Query -------------------------------------------------------------------

void TFrmOperator::btnqueryClick()
{
    runQuery();
}

bool TFrmOperator::runQuery()
{
    ClientDataSet result;
    QVariant errors;
    bool ok = false;
    QString failure;
    {
        // The wait cursor lives only for the call, so it is gone before any error box shows.
        WaitCursor wait(this);
        try {
            ok = m_session.service.QueryData(QueryStatement(), result, &errors);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    // A thrown failure and a refusal by the service both return false with m_cdsoper and the grid
    // left as they were.
    if (!failure.isEmpty()) {
        ShowErrorBox(this, failure);
        return false;
    }
    if (!ok) {
        BuildErrorText(this, errors, QString());
        return false;
    }
    // m_cdsoper is replaced only after a successful query.
    m_cdsoper = std::move(result);
    loadRows();
    return true;
}

// The rows of the result, field by field in the table's order, into the
// grid's table; the rows themselves are shared, not copied.
void TFrmOperator::loadRows()
{
    ResultTablePtr rows = m_cdsoper.table();
    // A result that holds no table yet is turned into one from its packet.
    if (!rows)
        rows = DataPacket::toTable(m_cdsoper.toPacket());
    // m_cdsload is redefined on every load and filled only when a table was obtained; selectFields
    // keeps just the FieldDefs() columns, in that order.
    m_cdsload.defineFields(FieldDefs());
    if (rows)
        m_cdsload.loadPacket(DataPacket::fromTable(ResultTable::selectFields(rows, FieldDefs())));
    // Set even when the result has no rows, so an empty listing still counts as queried.
    m_queried = true;
    m_grid->DataSetChanged();
    updateFooter();
}

void TFrmOperator::updateFooter()
{
    if (TColumnEh *tick = m_grid->ColumnByField(QString::fromLatin1(kTickField)))
        tick->SetFooter({FooterKind::StaticText, CountFooterText(m_cdsload.recordCount())});
}

// ---- Ticks -------------------------------------------------------------------

void TFrmOperator::btnAllselectClick()
{
    setAllTicks(QString::fromLatin1(kTicked));
}

void TFrmOperator::btnNoselectClick()
{
    setAllTicks(QString::fromLatin1(kNotTicked));
}

// Does nothing before a query or on an empty list; records are numbered from 1 to recordCount(),
// and the grid is told once, after every row is set.
void TFrmOperator::setAllTicks(const QString &value)
{
    if (!m_queried || m_cdsload.isEmpty())
        return;
    const QString field = QString::fromLatin1(kTickField);
    for (int rec = 1; rec <= m_cdsload.recordCount(); ++rec)
        m_cdsload.setValue(rec, field, value);
    m_grid->RowsChanged();
}

// ---- Delete ------------------------------------------------------------------

void TFrmOperator::btnloadClick()
{
    // Nothing is listed before the first query: nothing to ask about.
    if (!m_queried)
        return;
    if (ShowMessageBox(this, QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("是否真的删除您选择的信息？"),
                       QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // The trace of the deletion carries the data service's time.
    QString now;
    try {
        // A false return and an exception both leave `now` empty, which the next check treats as
        // no time.
        if (!m_session.service.GetCurrentDateTime(&now))
            now.clear();
    } catch (const std::exception &) {
        now.clear();
    }
    // A time text shorter than 16 characters stops the deletion before any statement is built.
    if (now.size() < 16) {
        ShowErrorBox(this, QStringLiteral("取不到数据库的当前时间，删除记录无法记下，没有删除任何设置。"));
        return;
    }
    const DeletionAudit::Stamp stamp =
        DeletionAudit::StampAt(now, m_session.operatorCode, QString::fromUtf8(kAuditSource));
    const DeleteStatements batch = BuildDeleteStatements(m_cdsload, kTermsPerStatement, &stamp);
    // Refused rows are only reported; the remaining statements still run.
    if (batch.refused > 0)
        ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("警告"), RefusedRowsText(batch.refused));
    // With nothing to execute, the dialog returns without querying again.
    if (batch.statements.isEmpty())
        return;
    QString error;
    bool ok = false;
    {
        WaitCursor wait(this);
        try {
            ok = m_session.service.ExecuteBatch(batch.statements, &error);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!ok)
        ShowErrorBox(this, error);
    // Whatever happened, the grid shows what the table now holds.
    runQuery();
}

void TFrmOperator::btncancelClick()
{
    // reject() goes through the overridden done(), so cancelling also keeps the layout.
    reject();
}

// ---- Closing -----------------------------------------------------------------

void TFrmOperator::saveLayout()
{
    // done() and closeEvent() can both run for one closing; the flag keeps it to one save per
    // showing.
    if (m_layoutSaved)
        return;
    m_layoutSaved = true;
    try {
        m_grid->SaveGridLayout(QString::fromLatin1(kIniFileName), QString::fromLatin1(kLayoutSection), QString());
    } catch (const std::exception &) {
        // The layout is a convenience; failing to keep it stops nothing.
    }
}

void TFrmOperator::done(int result)
{
    saveLayout();
    QDialog::done(result);
}

void TFrmOperator::closeEvent(QCloseEvent *event)
{
    saveLayout();
    QDialog::closeEvent(event);
}

void TFrmOperator::showEvent(QShowEvent *event)
{
    // Re-armed on every showing, so each showing saves the layout once.
    m_layoutSaved = false;
    QDialog::showEvent(event);
}
