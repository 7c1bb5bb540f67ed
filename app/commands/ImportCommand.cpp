#include "ImportCommand.h"

#include "CommandLine.h"
#include "CommandSession.h"
#include "CommandSignIn.h"
#include "ServiceOptions.h"

#include "common/SqlText.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "entry/BillConflicts.h"
#include "entry/EntryBill.h"
#include "entry/ReturnSettings.h"
#include "entry/WorkbookImport.h"
#include "lookup/LookupEngine.h"
#include "lookup/LookupView.h"
#include "lookup/SessionParams.h"
#include "queries/ReportExport.h"
#include "service/DataServiceFactory.h"

#include <QCommandLineParser>
#include <QSaveFile>

#include <exception>
#include <memory>
#include <optional>

using namespace ReturnSettings;

namespace {

// The department lookup of the centre edits: kind 4 lists distribution
// centres by code, with the control flag "0", as the form's header lookup.
constexpr int kCentreLookupKind = 4;

struct ImportArguments {
    DataServiceOptions service;
    QString operatorCode;
    QString path;
    int page = KindNonReturnable;
    QString centre;
    QString errorsPath;
    bool save = false;
    bool force = false;
};

// The page by its number on the form (1, 2, 3) or its name.
std::optional<int> pageOf(const QString &text)
{
    const QString t = text.trimmed();
    for (int page = 0; page < kKindCount; ++page)
        if (t == QString::number(page + 1) || t == WorkbookImport::PageName(page))
            return page;
    return std::nullopt;
}

// The values --page takes, for its help and its refusal: "1 or 非退货商品, …".
QString pageChoices()
{
    QStringList choices;
    for (int page = 0; page < kKindCount; ++page)
        choices << QStringLiteral("%1 or %2").arg(page + 1).arg(WorkbookImport::PageName(page));
    return choices.join(QStringLiteral(", "));
}

QString description()
{
    return QStringLiteral(
        "Imports the active sheet of a workbook (.xls, .xlsx, .ods or .csv) into one page of the settings entry "
        "form (退货设置单录入) without the form: the columns, titles and every row are checked as the form's "
        "import (导入) checks them.\n"
        "Without --save nothing is written. With --save the rows are saved as one settings bill, with the "
        "statements and the bill numbering of the form's save, but only when every row passes: a sheet with a "
        "refused row saves nothing. When every row passes, the bill is checked against itself and the settings "
        "in force (also without --save): a contradiction is listed and saves nothing unless --force is given.\n"
        "--errors writes the refused rows as CSV (UTF-8, \";\" between fields, header row;reason): the row as "
        "the form's log numbers it (1 is the first row under the titles; 0 for a sheet that cannot be imported "
        "at all) and the log's reason text; it also receives every conflict found (with an empty row), of "
        "which standard error shows the first ten.\n"
        "Exit codes: 0 done, 1 refused (rows refused, conflicts, a sheet that does not fit the page, a unit "
        "that is not the head office, an unknown centre), 2 bad command line or data-service error.");
}

Parsed parseArguments(CommandLine &line, const QStringList &arguments, ImportArguments *parsed, QString *error)
{
    QCommandLineParser &parser = line.parser();
    parser.setApplicationDescription(description());
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The workbook to import."));
    const ServiceOptions service(QStringLiteral("Pin the service's date (the date checks and the bill's date)."));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("The page: %1.").arg(pageChoices()),
                                  QStringLiteral("N|name"));
    const QCommandLineOption centre(QStringLiteral("centre"), QStringLiteral("The distribution centre's code."), QStringLiteral("code"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Check only; write nothing (also with --save)."));
    const QCommandLineOption save(QStringLiteral("save"), QStringLiteral("Save the rows as one settings bill when every row passes."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("With --save: save even when the bill contradicts itself or the settings in force."));
    const QCommandLineOption errors(QStringLiteral("errors"), QStringLiteral("Write the refused rows to this CSV file."), QStringLiteral("file"));
    const QCommandLineOption operatorCode(QStringLiteral("operator"), QStringLiteral("Operator code (default 001)."), QStringLiteral("code"), QStringLiteral("001"));
    line.setOptions(service.all() + service.signIn() + QList<QCommandLineOption>{page, centre, dryRun, save, force, errors, operatorCode});
    if (const Parsed outcome = line.parse(arguments, error, 1); outcome != Parsed::Run)
        return outcome;
    const QStringList files = parser.positionalArguments();
    QStringList missing;
    if (files.isEmpty() || files.first().trimmed().isEmpty())
        missing << QStringLiteral("FILE");
    if (parser.value(service.database).trimmed().isEmpty())
        missing << QStringLiteral("--database URL");
    if (!parser.isSet(page))
        missing << QStringLiteral("--page N");
    if (parser.value(centre).trimmed().isEmpty())
        missing << QStringLiteral("--centre CODE");
    *error = line.needs(missing);
    if (!error->isEmpty())
        return Parsed::Error;
    const std::optional<int> pageNumber = pageOf(parser.value(page));
    if (!pageNumber) {
        *error = QStringLiteral("--page takes %1; not \"%2\"").arg(pageChoices(), parser.value(page));
        return Parsed::Error;
    }
    if (parser.isSet(errors) && parser.value(errors).trimmed().isEmpty()) {
        *error = QStringLiteral("--errors needs a file name");
        return Parsed::Error;
    }
    service.read(parser, &parsed->service);
    service.readSignIn(parser, &parsed->service);
    // An import never creates or sets up a database.
    parsed->service.requireInitialised = true;
    *error = TodayProblem(parsed->service.today);
    if (!error->isEmpty())
        return Parsed::Error;
    parsed->path = files.first();
    parsed->page = *pageNumber;
    parsed->centre = parser.value(centre).trimmed();
    parsed->errorsPath = parser.value(errors).trimmed();
    parsed->operatorCode = CommandOperatorCode(parser.value(operatorCode).trimmed(), parser.isSet(operatorCode), QStringLiteral("001"));
    parsed->save = parser.isSet(save) && !parser.isSet(dryRun);
    parsed->force = parser.isSet(force);
    return Parsed::Run;
}

// The form's centre lookup without its list: the code typed into the centre
// edit, and the list's entry of exactly that code chosen, as a user would.
class CentreLookup : private LookupView {
public:
    CentreLookup(const DataServiceClient &client, const QString &databaseType) : m_engine(client, databaseType, *this) {}

    // NotLeaf: the code is a centre of the list, but one that heads others;
    // settings are made for the centres at the end of the tree.
    enum class Result { Found, Unknown, NotLeaf, Failed };
    Result find(const QString &code, DepartmentChoice *choice)
    {
        LookupOutcome outcome = m_engine.startDepartment(kCentreLookupKind, *choice, code, QStringLiteral("0"));
        bool listed = false;
        // A code that heads other codes lists them; choosing its own entry
        // either completes the choice or descends a level (not a leaf).
        for (int level = 0; outcome == LookupOutcome::Listing && m_shown && level < 64; ++level) {
            const QStringList *exact = nullptr;
            for (const QStringList &row : std::as_const(m_rows))
                if (row.value(0) == code)
                    exact = &row;
            if (!exact)
                break;
            listed = true;
            const QStringList chosen = *exact;
            m_shown = false;
            m_engine.enter(chosen);
            if (!choice->bmbm.isEmpty())
                break;
        }
        if (outcome == LookupOutcome::Failed && !m_error.isEmpty())
            return Result::Failed;
        if (choice->bmbm == code)
            return Result::Found;
        return listed ? Result::NotLeaf : Result::Unknown;
    }
    const QString &error() const { return m_error; }

private:
    void setupList(const ListLayout &) override {}
    void showRows(const QList<QStringList> &rows) override
    {
        m_rows = rows;
        m_shown = true;
    }
    void hideList() override { m_shown = false; }
    bool isListShown() const override { return m_shown; }
    void focusAcceptTarget() override {}
    void focusCancelTarget() override {}
    void showError(const QString &text) override { m_error = text; }

    LookupEngine m_engine;
    QList<QStringList> m_rows;
    bool m_shown = false;
    QString m_error;
};

// The messages the pages would show in a box.
class CollectedFeedback : public EntryFeedback {
public:
    void error(const QString &text) override { messages << text; }
    void warning(const QString &text) override { messages << text; }
    QStringList messages;
};

// The form's progress panel on standard error: the gauge as percent lines
// (each value once), the log kept, errors to be shown collected.
class StderrProgress : public SaveProgress {
public:
    explicit StderrProgress(QTextStream &err) : m_err(err) {}
    void setStage(const QString &stage)
    {
        m_stage = stage;
        m_last = -1;
    }
    void logLine(const QString &line) override { lines << line; }
    void progress(int percent) override
    {
        if (percent == m_last)
            return;
        m_last = percent;
        m_err << "goodsback import: " << m_stage << ": " << percent << '%' << Qt::endl;
    }
    void error(const QString &text) override { errors << text; }

    QStringList lines, errors;

private:
    QTextStream &m_err;
    QString m_stage;
    int m_last = -1;
};

// The errors file, as the project's other CSV files: UTF-8 with a byte-order
// mark, ";" between fields, CR LF after each line. Empty on success.
// A refused row, or (row empty) a conflict of the bill.
QString writeErrorsFile(const QString &path, const QList<WorkbookImport::RowError> &errors,
                        const QStringList &conflicts = {})
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out.setGenerateByteOrderMark(true);
    out << "row;reason\r\n";
    for (const WorkbookImport::RowError &e : errors)
        out << e.row << ';' << CsvField(e.reason) << "\r\n";
    for (const QString &conflict : conflicts)
        out << ';' << CsvField(conflict.trimmed()) << "\r\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

class ImportRun {
public:
    static constexpr qsizetype kConflictsShown = 10;

    ImportRun(QTextStream &out, QTextStream &err)
        : m_out(out), m_err(err), m_line(QStringLiteral("import"), out, err), m_progress(err)
    {
    }

    int run(const QStringList &arguments)
    {
        QString error;
        return m_line.answer(parseArguments(m_line, arguments, &m_args, &error), error, [this] {
            return m_line.runOnService(m_args.service, [this](const DataServiceClient &client) { return runOn(client); });
        });
    }

private:
    int runOn(const DataServiceClient &client)
    {
        // The session as the entry form loads it, and its head-office rule.
        SessionParams session;
        session.OperatorCode = m_args.operatorCode;
        QString error;
        const QString databaseType = client.GetDatabaseType();
        if (const SessionLoad load = LoadCommandSession(client, databaseType, LoadEntrySession, session, m_args.service); load.code != kDone)
            return m_line.finish(load.code, load.message);

        DepartmentChoice centre;
        if (const int code = findCentre(client, databaseType, &centre); code != kDone)
            return code;

        EntryBill bill(client,
                       EntryBillSession{session.CurrentYearMonth, session.CurrentDate, session.OperatorCode,
                                        session.OperatorName, session.dwlx},
                       m_feedback);
        if (!bill.startNewBill(&error))
            return fail(error);
        bill.setCentre(m_args.page, centre.bmbm, centre.bmmc);

        m_progress.setStage(QStringLiteral("importing"));
        WorkbookImport import(bill.page(m_args.page), m_progress);
        const WorkbookImport::Outcome outcome = import.run(m_args.path);
        for (const WorkbookImport::RowError &e : import.rowErrors())
            m_err << "goodsback import: " << rowReason(e) << Qt::endl;
        if (!m_args.errorsPath.isEmpty()) {
            if (const QString written = writeErrorsFile(m_args.errorsPath, import.rowErrors()); !written.isEmpty())
                return fail(written);
        }
        switch (outcome) {
        case WorkbookImport::Outcome::Imported: break;
        case WorkbookImport::Outcome::ReferencesFailed: return kFailed;
        case WorkbookImport::Outcome::Unreadable:
        case WorkbookImport::Outcome::WrongColumns:
        case WorkbookImport::Outcome::WrongTitles: return kRefused;
        }
        const qsizetype refused = import.rowErrors().size();
        m_out << QStringLiteral("%1: %2 rows pass, %3 refused")
                     .arg(WorkbookImport::PageName(m_args.page))
                     .arg(import.importedRows())
                     .arg(refused)
              << Qt::endl;
        if (refused > 0)
            return nothingSaved(kRefused);
        if (import.importedRows() == 0) {
            m_out << QStringLiteral("nothing to save: the sheet has no rows") << Qt::endl;
            return kDone;
        }
        // A dry run tells what the save would meet, conflicts included.
        if (const int code = checkConflicts(client, bill); code != kDone)
            return nothingSaved(code);
        if (!m_args.save) {
            m_out << QStringLiteral("dry run: %1 rows would be saved").arg(bill.page(m_args.page).records().recordCount())
                  << Qt::endl;
            return kDone;
        }
        return save(bill);
    }

    // A refused row as the errors file gives it: its number on the sheet (1 is
    // the first row under the titles) and the reason; a sheet refused as a
    // whole (row 0) has the reason only.
    static QString rowReason(const WorkbookImport::RowError &e)
    {
        return e.row > 0 ? QStringLiteral("row %1: %2").arg(e.row).arg(e.reason) : e.reason;
    }

    // After a refusal or a failure: nothing was written.
    int nothingSaved(int code)
    {
        m_out << QStringLiteral("nothing saved") << Qt::endl;
        return code;
    }

    int findCentre(const DataServiceClient &client, const QString &databaseType, DepartmentChoice *centre)
    {
        const QString unknown = QStringLiteral("配送中心 %1 不存在，没有输入配送中心信息！").arg(m_args.centre);
        if (!SqlAcceptable(m_args.centre))
            return refuse(unknown);
        CentreLookup lookup(client, databaseType);
        switch (lookup.find(m_args.centre, centre)) {
        case CentreLookup::Result::Found: return kDone;
        case CentreLookup::Result::Unknown: return refuse(unknown);
        case CentreLookup::Result::NotLeaf:
            return refuse(QStringLiteral("配送中心 %1 不是末级配送中心，请输入其下的末级配送中心！").arg(m_args.centre));
        case CentreLookup::Result::Failed: break;
        }
        return fail(QStringLiteral("the centre lookup failed: %1").arg(lookup.error().trimmed()));
    }

    // The bill against itself and the settings in force, before anything is
    // written; with --force the contradictions are listed and the run goes on.
    int checkConflicts(const DataServiceClient &client, const EntryBill &bill)
    {
        const std::array<const EntryPage *, 3> pages{&bill.page(0), &bill.page(1), &bill.page(2)};
        // A setting on two rows cannot be stored at all: --force does not help.
        if (const QStringList duplicates = BillConflicts::FindDuplicates(pages); !duplicates.isEmpty()) {
            if (const int code = report(duplicates, QStringLiteral("rows entered twice")); code != kDone)
                return code;
            return refuse(QStringLiteral("rows entered twice: %1 (remove one row of each; --force does not save them)")
                              .arg(duplicates.size()));
        }
        QString readError;
        const QStringList conflicts = BillConflicts::Find(client, pages, &readError);
        if (!readError.isEmpty())
            return fail(QStringLiteral("the settings in force could not be read: %1").arg(readError.trimmed()));
        if (const int code = report(conflicts, QStringLiteral("conflicts")); code != kDone)
            return code;
        if (conflicts.isEmpty() || m_args.force)
            return kDone;
        return refuse(QStringLiteral("conflicts: %1 (--force saves anyway)").arg(conflicts.size()));
    }

    // A long list would bury everything else: the first few on standard
    // error, all of them in the errors file.
    int report(const QStringList &lines, const QString &what)
    {
        for (const QString &line : lines.mid(0, kConflictsShown))
            m_err << "goodsback import: " << line.trimmed() << Qt::endl;
        if (lines.size() > kConflictsShown)
            m_err << "goodsback import: "
                  << QStringLiteral("%1 %2 in all, %3 shown; %4")
                         .arg(lines.size())
                         .arg(what)
                         .arg(kConflictsShown)
                         .arg(m_args.errorsPath.isEmpty() ? QStringLiteral("--errors FILE writes every one")
                                                          : QStringLiteral("every one is in ") + m_args.errorsPath)
                  << Qt::endl;
        if (!lines.isEmpty() && !m_args.errorsPath.isEmpty()) {
            if (const QString written = writeErrorsFile(m_args.errorsPath, {}, lines); !written.isEmpty())
                return fail(written);
        }
        return kDone;
    }

    int save(EntryBill &bill)
    {
        m_progress.setStage(QStringLiteral("saving"));
        const bool saved = bill.save(m_progress);
        const BillSaver::PageOutcome &outcome = bill.lastOutcome(m_args.page);
        if (saved && outcome.status == BillSaver::PageStatus::Saved) {
            const int rows = bill.page(m_args.page).records().recordCount();
            m_out << QStringLiteral("saved bill %1: %2 rows").arg(outcome.billNumber).arg(rows) << Qt::endl;
            return kDone;
        }
        // A row the page's own checks refuse at the save (as the form's save
        // would show it), or a failure of the service; the page's batch is one
        // transaction, so either way nothing is saved.
        if (!m_feedback.messages.isEmpty())
            return nothingSaved(refuse(m_feedback.messages.join(QLatin1Char(' '))));
        QStringList reasons = m_progress.errors;
        reasons << BillSaver::Log::Outcome(m_args.page, outcome).trimmed();
        return nothingSaved(fail(QStringLiteral("the save failed: %1").arg(reasons.join(QLatin1Char(' ')))));
    }

    int refuse(const QString &message) { return m_line.refuse(message); }
    int fail(const QString &message) { return m_line.fail(message); }

    QTextStream &m_out;
    QTextStream &m_err;
    CommandLine m_line;
    ImportArguments m_args;
    CollectedFeedback m_feedback;
    StderrProgress m_progress;
};

} // namespace

int RunImportCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    return ImportRun(out, err).run(arguments);
}
