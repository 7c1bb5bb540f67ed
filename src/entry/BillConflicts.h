// What a settings bill would contradict, found before it is saved: one line
// in Chinese per contradiction, naming the page, the row, the codes and the
// contradicting setting, in this bill or in force.
//
// The bill is taken as the save would leave the live tables:
// - A row marked 删除 adds nothing, and its key's live row is gone.
// - A 修改 row replaces the live row of its key (the live tables hold one row
//   per centre+goods, centre+type+department+goods, centre+type+department),
//   so that live row is never compared, neither with the row replacing it nor
//   with any other row of the bill.
// - An 增加 row leaves a live row of its key in place (it was saved by
//   someone else meanwhile); that live row still counts.
// - Only contradictions that involve at least one row of the bill are listed:
//   what is already in force and stays untouched is not this bill's doing.
//
// The contradictions:
// - A goods item both non-returnable and returnable at one centre: a row of
//   the non-returnable page against a returnable row of the same centre and
//   goods (any department) in the bill or in force, and a row of the
//   returnable page against a non-returnable row in force. A pair within the
//   bill is listed once, on the returnable row.
// - Two windows of one returnable key (centre, type, department, goods) that
//   share a day: two rows of the bill, or a row of the bill and the key's live
//   row. Both ends of a window count (20250101-20250131 and 20250131-...
//   share a day; 20250101-20250131 and 20250201-... do not); an empty end
//   leaves that side open.
// - Two different return days for one centre, type and department: two rows
//   of the bill, or a row of the bill and the key's live row. The same day
//   twice is no contradiction.
//
// Settings in force are judged on today, the data service's date as the
// session holds it: a live returnable window that ended before today grants
// nothing from today on, so it is not in force and contradicts nothing (it is
// left out rather than listed as expired: a warning the user must answer
// before saving is kept for what can still clash). A window that ends today,
// has no end, or is still to begin counts.
//
// Reading: one statement per page that has rows to check, with the page's
// codes in an IN list (goods on the goods pages, departments on the return
// day page). A bill with more than 300 distinct codes on a page reads them in
// statements of at most 300 codes each, so that no statement grows without
// bound. Every code goes through the quoting routine.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

class ClientDataSet;
class DataServiceClient;
class EntryPage;

namespace BillConflicts {

// One page of a bill: its centre and its records (the entry form's fields
// f_EditType, f_bmlx, f_bmbm, f_spbm, f_qsrq, f_jsrq, f_thrq). A page without a
// centre or rows is skipped.
struct PageRecords {
    QString centre;
    const ClientDataSet *rows = nullptr;
};

// The most codes one IN list carries.
inline constexpr int kMaxInListTerms = 300;

// The contradictions of the bill's three pages (non-returnable goods,
// returnable goods, return days, in that order) on `today` (YYYYMMDD; empty:
// asked of the service); empty when there are none.
// When a read fails, `readError` (if given) receives the service's message and
// the list ends with a line saying the settings in force could not be read,
// so that a caller that only looks at the list still does not save unwarned.
QStringList Find(const DataServiceClient &service, const std::array<PageRecords, 3> &pages, const QString &today,
                 QString *readError = nullptr);
// The same on the service's current date.
QStringList Find(const DataServiceClient &service, const std::array<PageRecords, 3> &pages,
                 QString *readError = nullptr);
// The same for the entry form's pages (their centres and row tables), on the
// session's date they carry for their date checks.
QStringList Find(const DataServiceClient &service, const std::array<const EntryPage *, 3> &pages,
                 QString *readError = nullptr);

// The settings that appear twice on one page: two rows that leave a setting
// (增加 or 修改, not 删除) with the same key — the goods on the
// non-returnable page; type, department and goods on the returnable page;
// type and department on the return-day page. One line per later row, with
// the first row of its key ("非退货商品第3行与第41行是同一商品 10010043").
// Such a bill cannot be saved as it is (the live tables hold one row per
// key): the user removes one row. Reads nothing.
QStringList FindDuplicates(const std::array<PageRecords, 3> &pages);
QStringList FindDuplicates(const std::array<const EntryPage *, 3> &pages);

} // namespace BillConflicts

// The entry pages' form of the call, for callers that hold EntryPage objects.
inline QStringList FindBillConflicts(const DataServiceClient &service, const std::array<const EntryPage *, 3> &pages)
{
    return BillConflicts::Find(service, pages);
}
