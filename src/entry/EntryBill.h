// The settings bill being entered, without widgets: the three pages with
// their distribution centres, the bill number, the rules of the form (head
// office only, a centre before the grid, no change of centre once rows exist)
// and the save run over the three pages. The entry form shows what it reports.
#pragma once

#include "dataservice/DataServiceClient.h"
#include "entry/BillSaver.h"
#include "entry/EntryPage.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

// The session values the bill needs.
struct EntryBillSession {
    QString yearMonth;    // YYYYMM of the month tables written
    QString date;         // YYYYMMDD, today's date of the data service
    QString operatorCode;
    QString operatorName;
    QString unitType;     // "00": the head office
};

// Where a save run reports: its log lines, the progress bar (0..100) and
// errors the user must see at once.
class SaveProgress {
public:
    virtual ~SaveProgress() = default;
    virtual void logLine(const QString &line) = 0;
    virtual void progress(int percent) = 0;
    virtual void error(const QString &text) = 0;
};

class EntryBill {
public:
    // The pages report to `feedback`; a form shows their rows in its grids.
    EntryBill(DataServiceClient service, EntryBillSession session, EntryFeedback &feedback);

    const EntryBillSession &session() const { return m_session; }
    EntryPage &page(int page) { return *m_pages[std::size_t(page)]; }
    const EntryPage &page(int page) const { return *m_pages[std::size_t(page)]; }

    // Starts a new bill: clears the pages saved by the last run (all pages
    // the first time) and reads the next bill number. False, with the reason
    // in `error`, when the number cannot be read.
    bool startNewBill(QString *error);
    const std::optional<QString> &billNumber() const { return m_billNumber; }
    // The header texts: the date as YYYY-MM-DD and the month as "YYYYMM-".
    QString billDateText() const;
    QString billMonthText() const;

    // A page's distribution centre may change only while the page has no rows.
    bool canChangeCentre(int page, QString *refusal) const;
    void setCentre(int page, const QString &code, const QString &name);
    bool hasCentre(int p) const { return !page(p).dcCode.isEmpty(); }

    // True when a page holds rows that the last save run did not store.
    bool hasUnsavedRows() const;

    // Saves the three pages in order, each as its own bill; every page is
    // tried even when an earlier one failed. Reports to `progress`; true when
    // every page was saved or had nothing to save.
    bool save(SaveProgress &progress);
    // What the last save run did with page `page` (its bill number when saved).
    const BillSaver::PageOutcome &lastOutcome(int page) const { return m_lastOutcomes[std::size_t(page)]; }
    // Whether page `page` is cleared when the next bill starts.
    bool resetPending(int page) const { return m_resetFlags[std::size_t(page)]; }

private:
    BillHeader header() const;

    DataServiceClient m_service;
    EntryBillSession m_session;
    std::array<std::unique_ptr<EntryPage>, 3> m_pages;
    std::array<bool, 3> m_resetFlags{{true, true, true}};
    std::array<bool, 3> m_savedByLastRun{{false, false, false}};
    std::optional<QString> m_billNumber;
    std::array<BillSaver::PageOutcome, 3> m_lastOutcomes{};
};
