// Saving one page of the entry form as a settings bill: the next bill number,
// the page's batch, and the progress log texts.
#pragma once

#include "entry/BillStatements.h"
#include "dataservice/DataServiceClient.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace BillSaver {

// The next bill number of the month: Max + 1 as ten digits, "0000000001" for
// an empty month, nothing when it cannot be read.
std::optional<QString> NextBillNumber(const DataServiceClient &service, const QString &yearMonth);

// NoCentre: the page has rows but no distribution centre; nothing is sent.
// TextRefused: a row holds a text no statement can carry; nothing is sent.
enum class PageStatus { NothingToSave, Saved, NumberUnavailable, BatchFailed, NoCentre, TextRefused };

struct PageOutcome {
    PageStatus status = PageStatus::NothingToSave;
    QString billNumber; // the number really stored (Saved)
    QString reason;     // the service's messages (BatchFailed), the refusal (TextRefused)
    bool ok() const { return status == PageStatus::NothingToSave || status == PageStatus::Saved; }
};

// How often a save moves on to a fresh number when other workstations have
// taken the one it tried. Workstations saving at the same moment take numbers
// from each other round after round, one of them winning each round, so a
// save may lose many times in a row before its turn comes: the limit is far
// beyond what a busy month needs and only stops a save that can never win.
// Before it reads the next number a save pauses a little (a random time that
// grows with each try, kMaxBackOffMs at most), so that the savers fall out of
// step.
inline constexpr int kNumberAttempts = 100;
inline constexpr int kMaxBackOffMs = 50;

// Sends the page's rows as one batch; a page with rows but without a
// distribution centre, or with a text holding a NUL (the quoting routine
// would drop it and store another text) or another character SqlAcceptable
// refuses, is refused before anything is sent. When the batch fails because the number
// was taken meanwhile (the month's next number has moved past it), the batch
// is rebuilt with the new number; the database's unique bill number makes
// sure two saves never share one.
PageOutcome SavePageRows(const DataServiceClient &service, const BillHeader &header, int page,
                         const ClientDataSet &rows, const QString &dc);

// Texts of the progress log.
namespace Log {
QString Begin();
QString End();
QString PageStart(int page);
QString NothingToSave(int page);
QString Saved(const QString &billNumber);
QString Failed(const QString &reason);
// Why a page without a distribution centre was not saved.
QString NoCentreReason();
// Why a page whose record `record` holds a text SqlAcceptable refuses was not saved.
QString TextRefusedReason(int record);
// The outcome line of a page, as it goes into the log.
QString Outcome(int page, const PageOutcome &outcome);
// The progress bar after page `page` (of a maximum of 100): 33, 66, 100.
int GaugeAfter(int page, int maximum = 100);
} // namespace Log

} // namespace BillSaver
