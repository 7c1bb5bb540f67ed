/*
 * Shows deletion-audit rows between two days. The constructor builds the range editors, the
 * buttons and a table whose columns follow DeletionAudit::QueryFields, titled by FieldTitle.
 * query(), run by the query button or directly after setRange, reads the range through the data
 * service and fills the table with one row per record, or writes the service's message in the
 * status line.
 */
#include "queries/DeletionAuditDialog.h"

#include "common/DeletionAudit.h"
#include "dataservice/ClientDataSet.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QDateEdit *dayEdit(const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

DeletionAuditDialog::DeletionAuditDialog(const DataServiceClient &service, const QString &today, QWidget *parent)
    : QDialog(parent), m_service(service), m_table(new QTableWidget(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("DeletionAuditDialog"));
    setWindowTitle(QStringLiteral("删除记录"));
    // `today` must be yyyyMMdd; an empty or unreadable value falls back to the system's current
    // date.
    QDate day = QDate::fromString(today, QStringLiteral("yyyyMMdd"));
    if (!day.isValid())
        day = QDate::currentDate();
    // The range starts as the month so far: a `today` on the 15th gives the 1st of that month to
    // the 15th.
    m_from = dayEdit(QDate(day.year(), day.month(), 1), this);
    m_to = dayEdit(day, this);
    m_from->setObjectName(QStringLiteral("auditFrom"));
    m_to->setObjectName(QStringLiteral("auditTo"));
    auto *queryButton = new QPushButton(QStringLiteral("查  询(&Q)"), this);
    queryButton->setObjectName(QStringLiteral("auditQuery"));
    auto *closeButton = new QPushButton(QStringLiteral("关  闭(&C)"), this);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("删除日期从"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(m_to);
    range->addWidget(queryButton);
    range->addStretch(1);
    range->addWidget(closeButton);

    // The table's columns follow the order of QueryFields, the same list query() reads each record
    // by, so headers and values stay aligned.
    const QStringList &fields = DeletionAudit::QueryFields();
    m_table->setColumnCount(int(fields.size()));
    QStringList titles;
    for (const QString &field : fields)
        titles.append(DeletionAudit::FieldTitle(field));
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    resize(900, 420);
    connect(queryButton, &QPushButton::clicked, this, &DeletionAuditDialog::query);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void DeletionAuditDialog::setRange(const QDate &from, const QDate &to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

bool DeletionAuditDialog::query()
{
    ClientDataSet rows;
    QVariant errors;
    // Both ends go to the statement as yyyyMMdd, the same format the constructor reads `today` in.
    const QString statement = DeletionAudit::QueryStatement(m_from->date().toString(QStringLiteral("yyyyMMdd")),
                                                            m_to->date().toString(QStringLiteral("yyyyMMdd")));
    bool ok = false;
    // An exception from the service counts as a failure, and its text is shown like the service's
    // own errors.
    try {
        ok = m_service.QueryData(statement, rows, &errors);
    } catch (const std::exception &e) {
        errors = QString::fromUtf8(e.what());
    }
    // On failure the table keeps the rows of the previous query; only the status line changes.
    if (!ok) {
        m_status->setText(QStringLiteral("无法读取删除记录：%1").arg(errors.toStringList().join(QLatin1Char(' '))));
        return false;
    }
    const QStringList &fields = DeletionAudit::QueryFields();
    // Records are numbered from 1 and table rows from 0, hence rec - 1; values are trimmed of
    // padding blanks.
    m_table->setRowCount(rows.recordCount());
    for (int rec = 1; rec <= rows.recordCount(); ++rec)
        for (int column = 0; column < fields.size(); ++column)
            m_table->setItem(rec - 1, column, new QTableWidgetItem(rows.asString(rec, fields.at(column)).trimmed()));
    m_table->resizeColumnsToContents();
    // The status line shows the count of records read, for example "合计:0条" when the range holds
    // none.
    m_status->setText(QStringLiteral("合计:%1条").arg(rows.recordCount()));
    return true;
}
