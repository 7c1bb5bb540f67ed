// The bulk deletion of returnable-goods settings at 20 000 rows: the dialog
// listing every setting, 全  选, 删  除 confirmed and the list queried again,
// step by step through the dialog as a user drives it offscreen; and the
// core alone (building the statements, running the batch).
//
//   bench_operator_delete [--rows N] [--repeat R]
//
// The database is the demo (scale 1) with N settings added directly; each
// run starts from a copy of it, since a run deletes every row.
#include "BenchDatabase.h"
#include "BenchTiming.h"

#include "dataservice/DataServiceClient.h"
#include "entry/OperatorStatements.h"
#include "entry/UnitOperator.h"
#include "service/DataServiceFactory.h"
#include "ui/AdvDBEh.h"
#include "ui/FlatControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// The demo with `rows` settings added, made once as the template of every run.
bool prepareTemplate(const QString &file, int rows, QString *error)
{
    if (!BenchDatabase::CreateDemo(file, 1, QString(), error))
        return false;
    BenchSqlite db(file);
    db.exec("begin");
    BenchDatabase::AddGoods(db);
    BenchDatabase::AddReturnableSettings(db, rows);
    db.exec("commit");
    return true;
}

qint64 settingsRows(const QString &file)
{
    BenchSqlite db(file, SQLITE_OPEN_READONLY);
    return db.number(QStringLiteral("select count(*) from tbddzx_thsp"));
}

// A fresh copy of the template, and the service over it.
DataServiceClient openCopy(const QString &templateFile, const QString &file)
{
    QFile::remove(file);
    if (!QFile::copy(templateFile, file))
        throw std::runtime_error("cannot copy the template database");
    return BenchDatabase::OpenService(file);
}

// Answers the dialog's question with OK (and any other box with its default).
void confirmNextQuestion()
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(0);
        } else {
            confirmNextQuestion(); // not shown yet
        }
    });
}

struct RunTimes {
    Timing query, selectAll, remove, total;
    qint64 left = -1;
};

RunTimes runDialog(const QString &templateFile, const QString &file, const QString &settingsFolder)
{
    ModuleSession session;
    session.service = openCopy(templateFile, file);
    session.operatorCode = QStringLiteral("001");
    session.ui = UiContext::inFolder(nullptr, settingsFolder);
    TFrmOperator dialog(session, nullptr, QStringLiteral("1"));
    dialog.show();
    QApplication::processEvents();
    RunTimes t;
    const Timing all = TimeOnce([&] {
        t.query = TimeOnce([&] {
            dialog.Button(QStringLiteral("btnquery"))->click();
            QApplication::processEvents();
        });
        t.selectAll = TimeOnce([&] {
            dialog.Button(QStringLiteral("btnAllselect"))->click();
            QApplication::processEvents();
        });
        confirmNextQuestion();
        t.remove = TimeOnce([&] {
            dialog.Button(QStringLiteral("btnload"))->click();
            QApplication::processEvents();
        });
    });
    t.total = all;
    t.left = dialog.CdsLoad().recordCount();
    return t;
}

int run(int rows, int repeat)
{
    QTemporaryDir dir;
    const QString templateFile = dir.filePath(QStringLiteral("template.sqlite"));
    QString error;
    if (!prepareTemplate(templateFile, rows, &error)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 listed = settingsRows(templateFile);
    std::printf("database: the demo with %lld returnable-goods settings in all\n\n", static_cast<long long>(listed));

    // Through the dialog: each step as the user presses it.
    RunTimes best;
    for (int i = 0; i < repeat; ++i) {
        const RunTimes t = runDialog(templateFile, dir.filePath(QStringLiteral("run.sqlite")), dir.path());
        if (t.left != 0) {
            std::fprintf(stderr, "run %d left %lld rows\n", i + 1, static_cast<long long>(t.left));
            return 1;
        }
        if (best.total.cpu < 0 || t.total.cpu < best.total.cpu)
            best = t;
    }
    const QString detail = QStringLiteral("%1 rows").arg(listed);
    ReportTiming("dialog: 查  询 (list every setting)", best.query, detail);
    ReportTiming("dialog: 全  选", best.selectAll, detail);
    ReportTiming("dialog: 删  除 (statements, batch, re-query)", best.remove, detail);
    ReportTiming("dialog: all three", best.total, detail);

    // The core alone: the statements of every row ticked, then the batch.
    DataServiceClient client = openCopy(templateFile, dir.filePath(QStringLiteral("core.sqlite")));
    ClientDataSet rows1;
    if (!client.QueryData(OperatorStatements::QueryStatement(), rows1)) {
        std::fprintf(stderr, "the listing statement failed\n");
        return 1;
    }
    for (int rec = 1; rec <= rows1.recordCount(); ++rec)
        rows1.setValue(rec, QStringLiteral("f_cz"), QStringLiteral("1"));
    OperatorStatements::DeleteStatements batch;
    const Timing build = BestOf(repeat, [&] { batch = OperatorStatements::BuildDeleteStatements(rows1); });
    ReportTiming("core: build the DELETE statements", build,
                 QStringLiteral("%1 terms in %2 statements").arg(batch.terms).arg(batch.statements.size()));
    bool ok = false;
    const Timing execute = TimeOnce([&] { ok = client.ExecuteBatch(batch.statements, &error); });
    if (!ok) {
        std::fprintf(stderr, "the batch failed: %s\n", qPrintable(error));
        return 1;
    }
    ReportTiming("core: ExecuteBatch (one transaction)", execute,
                 QStringLiteral("%1 rows left").arg(settingsRows(dir.filePath(QStringLiteral("core.sqlite")))));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("settings rows to add"),
                                        QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"), QStringLiteral("runs; the best is shown"),
                                          QStringLiteral("R"), QStringLiteral("3"));
    parser.addOptions({rowsOption, repeatOption});
    parser.process(app);
    try {
        return run(parser.value(rowsOption).toInt(), std::max(1, parser.value(repeatOption).toInt()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
