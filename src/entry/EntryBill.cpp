/*
 * Holds the bill's service client, session and three pages. For each page it tracks whether the
 * last save run stored it and whether it is to be cleared when the next bill starts. save walks
 * every page in order, commits the current row, hands the records to BillSaver and records the
 * outcome and both flags. startNewBill then clears only the flagged pages, drops the saved marks
 * and reads a fresh bill number. The reset flags start all true, so the first new bill clears
 * every page.
 */
#include "entry/EntryBill.h"

#include "entry/ReturnSettings.h"

using namespace ReturnSettings;

EntryBill::EntryBill(DataServiceClient service, EntryBillSession session, EntryFeedback &feedback)
    : m_service(std::move(service)), m_session(std::move(session))
{
    for (int p = 0; p < kKindCount; ++p) {
        auto &page = m_pages[std::size_t(p)];
        // Each page points at this object's own m_service and copies the session date for its date
        // checks.
        page = MakeEntryPage(p, feedback);
        page->service = &m_service;
        page->currentDate = m_session.date;
    }
}

bool EntryBill::startNewBill(QString *error)
{
    // The return-date page first, as the form always did: the first page is
    // the one left current.
    for (int p = KindReturnDate; p >= KindNonReturnable; --p) {
        if (m_resetFlags[std::size_t(p)])
            page(p).reset();
        m_savedByLastRun[std::size_t(p)] = false;
    }
    // On failure the reset flags are left unchanged, so a retry clears the same pages again.
    m_billNumber = BillSaver::NextBillNumber(m_service, m_session.yearMonth);
    if (!m_billNumber) {
        if (error)
            *error = QStringLiteral("生成单据号时出错！");
        return false;
    }
    // Once the number is read, every page is marked for clearing. A later save run resets each
    // page's flag from that page's outcome.
    m_resetFlags.fill(true);
    return true;
}

QString EntryBill::billDateText() const
{
    const QString &d = m_session.date;
    // "20050706" becomes "2005-07-06".
    return d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2);
}

QString EntryBill::billMonthText() const
{
    // "200507" becomes "200507-".
    return m_session.yearMonth + QLatin1Char('-');
}

bool EntryBill::canChangeCentre(int p, QString *refusal) const
{
    // A change is allowed only while the page holds no records.
    if (page(p).records().isEmpty())
        return true;
    if (refusal)
        *refusal = QStringLiteral("已经有数据不能修改配送中心!");
    return false;
}

void EntryBill::setCentre(int p, const QString &code, const QString &name)
{
    page(p).dcCode = code;
    page(p).dcName = name;
}

bool EntryBill::hasUnsavedRows() const
{
    for (int p = 0; p < kKindCount; ++p)
        if (!page(p).records().isEmpty() && !m_savedByLastRun[std::size_t(p)])
            return true;
    return false;
}

BillHeader EntryBill::header() const
{
    return BillHeader{m_session.yearMonth, m_session.date, m_session.operatorCode, m_session.operatorName};
}

bool EntryBill::save(SaveProgress &progress)
{
    progress.progress(0);
    progress.logLine(BillSaver::Log::Begin());
    bool allSaved = true;
    for (int p = 0; p < kKindCount; ++p) {
        progress.logLine(BillSaver::Log::PageStart(p));
        EntryPage &entry = page(p);
        // This stays the recorded outcome when commitCurrentRow refuses the row, so no save is
        // attempted. The error below appears only when SavePageRows itself returns
        // NumberUnavailable.
        BillSaver::PageOutcome outcome{BillSaver::PageStatus::NumberUnavailable, {}, {}};
        if (entry.commitCurrentRow()) {
            outcome = BillSaver::SavePageRows(m_service, header(), p, entry.records(), entry.dcCode);
            if (outcome.status == BillSaver::PageStatus::NumberUnavailable)
                progress.error(QStringLiteral("获取单据号时出错!"));
        }
        m_lastOutcomes[std::size_t(p)] = outcome;
        // One outcome sets both flags: a saved page is cleared at the next start and no longer
        // counts as unsaved.
        m_resetFlags[std::size_t(p)] = outcome.ok();
        m_savedByLastRun[std::size_t(p)] = outcome.ok();
        // A failure does not break the loop; every page is still tried and logged.
        allSaved = allSaved && outcome.ok();
        progress.logLine(BillSaver::Log::Outcome(p, outcome));
        progress.progress(BillSaver::Log::GaugeAfter(p));
    }
    progress.logLine(BillSaver::Log::End());
    return allSaved;
}
