// May this store return this goods item to this distribution centre on this
// day? The answer is read from the live settings tables, the same ones the
// entry form writes, so the forms and the `goodsback check` command can never
// disagree. The rules:
//
// - A store's class is its f_bmflbm in tbbmda. A class row (type '0') applies
//   when its code is exactly that class, as the entry form stores the class a
//   user picks.
// - A non-returnable row of the centre for the goods decides first: not
//   returnable, whatever returnable rows say.
// - Otherwise the most specific returnable row of the centre for the goods
//   decides: the store's own row (type '1'), else its class's row (type '0'),
//   else the all-stores row (type '2'). The deciding row's window alone
//   counts: a store row outside its window is a "no" even when the all-stores
//   row would say yes, since the store's own setting overrides the general one.
// - A window is inclusive at both ends; an empty bound leaves that side open.
// - No row at all: not returnable, "no setting".
// - The return day is the store's own return-date row at the centre, else its
//   class's; it is reported whatever the answer.
// - An unknown store, goods item or centre, or a bad date, is refused with a
//   message rather than answered with a "no".
#pragma once

#include "dataservice/DataServiceClient.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Returnability {

// Which setting decided the answer.
enum class DecidedBy { NonReturnable, StoreRow, ClassRow, AllStoresRow, NoSetting };

// "nonReturnable", "storeRow", "classRow", "allStoresRow", "noSetting".
QString DecidedByName(DecidedBy decidedBy);

struct Question {
    QString store;  // department code
    QString goods;  // goods code
    QString centre; // distribution centre code
    QString date;   // YYYYMMDD; empty: the data service's current date (or asOf)
    // YYYYMMDD: answer from the settings the bills' history shows in force
    // on that day instead of the live tables; empty: the live tables.
    QString asOf;
};

// A department, class, goods item or centre with its name.
struct Named {
    QString code;
    QString name;
};

// The live row that decided: a non-returnable row fills centre and goods; a
// returnable row every field. The live tables keep no bill number.
struct SettingRow {
    QString centre;
    QString type;       // '0' class, '1' specific department, '2' all; empty for a non-returnable row
    QString department; // store or class code; empty for type '2'
    QString departmentName;
    QString goods;
    QString from; // f_qsrq
    QString to;   // f_jsrq
    QString remark;
};

struct ReturnDay {
    QString type;       // '1' the store's own row, '0' its class's
    QString department; // store or class code
    QString date;       // f_thrq
};

struct Answer {
    Named store;
    Named storeClass; // empty code: the store belongs to no class
    Named goods;
    Named centre;
    QString date;

    bool returnable = false;
    DecidedBy decidedBy = DecidedBy::NoSetting;
    std::optional<SettingRow> setting; // none for NoSetting
    // For a returnable row: whether the date lies inside its window.
    bool insideWindow = false;
    std::optional<ReturnDay> returnDay;
    QString asOf; // the day of the history the settings came from; empty: the live tables

    // One line in Chinese saying what was decided and why.
    QString explanation() const;
    // Every field above, with "explanation"; nulls for what is absent.
    QJsonObject toJson() const;
    // A few labelled lines for people, ending with the explanation.
    QStringList textLines() const;
};

// The facts the answer is made of, as the statements below bring them.
struct Facts {
    bool storeFound = false, centreFound = false, goodsFound = false;
    Named store, storeClass, centre, goods;
    QString storeType, centreType; // f_bmlx
    bool storeLeaf = true, centreLeaf = true, goodsLeaf = true;
    std::optional<SettingRow> nonReturnable;
    std::optional<SettingRow> storeRow, classRow, allStoresRow;
    std::optional<ReturnDay> storeDay, classDay;
};

struct Result {
    enum class Status {
        Answered, // `answer` holds the answer (returnable or not)
        Refused,  // the question cannot be answered: `message` says why
        Failed    // the data service failed: `message` holds its messages
    };
    Status status = Status::Failed;
    QString message;
    Answer answer;
};

// The statements, every text through the quoting routine. The settings
// statement gathers every candidate row of all three tables at once; the
// class clause is left out when the store has no class.
QString DepartmentsStatement(const QString &store, const QString &centre);
QString GoodsStatement(const QString &goods);
QString SettingsStatement(const QString &store, const QString &storeClass, const QString &goods,
                          const QString &centre);

// Why the question is refused before anything is read (a missing code, a
// text no statement can carry, a date that is not a real YYYYMMDD); empty
// when it may be asked. An empty date is accepted (today).
QString CheckQuestion(const Question &question);
// True for an 8-digit text that is a date of the calendar.
bool IsValidDate(const QString &date);

// Why the base data refuses the question (unknown or unfit store, goods or
// centre), empty when the facts allow an answer.
QString CheckFacts(const Question &question, const Facts &facts);
// The answer the rules above give for `facts` on `date`.
Answer Decide(const Facts &facts, const QString &date);

// Asks the data service: three queries (departments, goods, settings); with
// `asOf`, the settings come from one history query per setting that could
// decide (the goods' non-returnable, store, class and all-stores settings,
// the store's and class's return days), each as in force on that day.
Result Check(const DataServiceClient &service, const Question &question);

} // namespace Returnability
