// `goodsback history` and `goodsback check --as-of` over bills made by the
// saver, on the run's engine: one setting added in January, changed in
// February, deleted and added again in March; its lines in order, and what
// was in force on each boundary day.
#include "CommandRun.h"
#include "CheckCommand.h"
#include "HistoryCommand.h"

#include "entry/BillSaver.h"
#include "entry/ReturnSettings.h"
#include "service/DataServiceFactory.h"
#include "support/TestDatabase.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const QStringList kBaseRows{
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0101','华东配送中心','00',1,1,'0','')",
    "insert into tbbmda (f_bmbm,f_bmmc,f_bmlx,f_jb,f_mj,f_kzbz,f_bmflbm) values('0201','人民路店','01',1,1,'0','')",
    "insert into tbspda (f_spbm,f_spmc,f_jb,f_mj) values('10010001','矿泉水',1,1)",
};

// One returnable-goods line of store 0201 for goods 10010001.
struct Change {
    const char *today; // the service's date: the bill's date and month
    const QString &edit;
    const char *from;
    const char *to;
};

class HistoryCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_ENGINE();
        database.emplace("history");
        DataServiceOptions options = optionsOn("20250115");
        options.initialise = DatabaseInitialisation{"001", "管理员"};
        QString error;
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        ASSERT_TRUE(service) << error.toStdString();
        service->Release();
        QSqlQuery query(database->connection());
        for (const QString &statement : kBaseRows)
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString() << ": " << query.lastError().text().toStdString();
    }

    DataServiceOptions optionsOn(const QString &today) const
    {
        DataServiceOptions options;
        options.databaseUrl = database->url();
        options.today = today;
        return options;
    }

    // Saves the change as the entry form's saver does, on its day.
    void save(const Change &change)
    {
        QString error;
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(optionsOn(QString::fromLatin1(change.today)), &error);
        ASSERT_TRUE(service) << error.toStdString();
        const DataServiceClient client(service);
        service->Release();
        ClientDataSet rows(ReturnSettings::RowFields());
        const int rec = rows.appendRecord();
        rows.setValue(rec, "f_editType", change.edit);
        rows.setValue(rec, "f_bmlx", QStringLiteral("1"));
        rows.setValue(rec, "f_bmbm", QStringLiteral("0201"));
        rows.setValue(rec, "f_spbm", QStringLiteral("10010001"));
        rows.setValue(rec, "f_qsrq", QString::fromLatin1(change.from));
        rows.setValue(rec, "f_jsrq", QString::fromLatin1(change.to));
        const QString today = QString::fromLatin1(change.today);
        const BillHeader header{today.left(6), today, "001", "管理员"};
        const auto saved = BillSaver::SavePageRows(client, header, ReturnSettings::KindReturnable, rows, "0101");
        ASSERT_EQ(saved.status, BillSaver::PageStatus::Saved) << saved.reason.toStdString();
    }

    CommandRun history(const QStringList &more)
    {
        return RunCaptured(RunHistoryCommand, QStringList{"goodsback", "history", "--database", database->url(),
                                                          "--today", "20250325", "--centre", "0101"}
                                                  + more);
    }

    std::optional<TestDatabase> database;
};

TEST_F(HistoryCommand, ListsEveryChangeOfASettingAndSaysWhatWasInForceOnADay)
{
    save({"20250115", ReturnSettings::kEditAdd, "20250115", "20250131"});
    save({"20250210", ReturnSettings::kEditModify, "20250210", "20250228"});
    save({"20250305", ReturnSettings::kEditDelete, "20250210", "20250228"});
    save({"20250320", ReturnSettings::kEditAdd, "20250320", "20250331"});

    const QStringList key{"--goods", "10010001", "--store", "0201", "--json"};
    const CommandRun all = history(key);
    ASSERT_EQ(all.code, 0) << all.err.toStdString();
    const QJsonArray lines = all.json().value("lines").toArray();
    ASSERT_EQ(lines.size(), 4) << all.out.toStdString();
    const char *operations[] = {"增加", "修改", "删除", "增加"};
    const char *dates[] = {"20250115", "20250210", "20250305", "20250320"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject line = lines.at(i).toObject();
        EXPECT_EQ(line.value("operation").toString(), QString::fromUtf8(operations[i])) << i;
        EXPECT_EQ(line.value("date").toString(), QString::fromLatin1(dates[i])) << i;
        EXPECT_EQ(line.value("makerName").toString(), QStringLiteral("管理员")) << i;
        EXPECT_EQ(line.value("billMonth").toString(), QString::fromLatin1(dates[i]).left(6)) << i;
        EXPECT_EQ(line.value("bill").toString(), i == 3 ? "0000000002" : "0000000001") << i;
    }

    const struct {
        const char *day;
        const char *state;
        const char *from; // the deciding line's window start
    } days[] = {
        {"20250114", "noRecord", ""},        {"20250115", "inForce", "20250115"},
        {"20250209", "inForce", "20250115"}, {"20250210", "inForce", "20250210"},
        {"20250304", "inForce", "20250210"}, {"20250305", "removed", ""}, // a deletion keeps no window
        {"20250319", "removed", ""},         {"20250320", "inForce", "20250320"},
    };
    for (const auto &d : days) {
        const CommandRun run = history(key + QStringList{"--as-of", d.day});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QJsonObject answer = run.json().value("asOf").toObject().value("answer").toObject();
        EXPECT_EQ(answer.value("state").toString(), QString::fromLatin1(d.state)) << d.day;
        EXPECT_EQ(answer.value("line").toObject().value("from").toString(), QString::fromLatin1(d.from)) << d.day;
    }

    // As text: the four lines, their count and the day's answer.
    const CommandRun text = history({"--goods", "10010001", "--store", "0201", "--as-of", "20250114"});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("共 4 行"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("20250114: 无记录"))) << text.out.toStdString();

    // The same goods for all stores, and another store, have no history.
    for (const QStringList &other : {QStringList{"--goods", "10010001"}, QStringList{"--goods", "10010001", "--store", "0202"}}) {
        const CommandRun none = history(other + QStringList{"--as-of", "20250320", "--json"});
        ASSERT_EQ(none.code, 0) << none.err.toStdString();
        EXPECT_TRUE(none.json().value("lines").toArray().isEmpty()) << other.join(' ').toStdString();
        EXPECT_EQ(none.json().value("asOf").toObject().value("answer").toObject().value("text").toString(),
                  QStringLiteral("无记录"));
    }
}

// `check --as-of` answers from the history: the setting of that day decides,
// on that day unless --date says another; today's answer is the live one.
TEST_F(HistoryCommand, CheckAsOfAnswersFromTheSettingsOfThatDay)
{
    save({"20250115", ReturnSettings::kEditAdd, "20250115", "20250131"});
    save({"20250210", ReturnSettings::kEditModify, "20250210", "20250228"});
    save({"20250305", ReturnSettings::kEditDelete, "20250210", "20250228"});
    save({"20250320", ReturnSettings::kEditAdd, "20250320", "20250331"});
    const auto check = [&](const QStringList &more) {
        return RunCaptured(RunCheckCommand, QStringList{"goodsback", "check", "--database", database->url(), "--today",
                                                        "20250325", "--store", "0201", "--goods", "10010001",
                                                        "--centre", "0101", "--json"}
                                                + more);
    };
    const struct {
        QStringList arguments;
        bool returnable;
        const char *decidedBy;
    } cases[] = {
        {{"--as-of", "20250114"}, false, "noSetting"},                 // before the first bill: no record
        {{"--as-of", "20250120"}, true, "storeRow"},                   // January's window
        {{"--as-of", "20250215", "--date", "20250120"}, false, "storeRow"}, // February's window, asked for a January day
        {{"--as-of", "20250306"}, false, "noSetting"},                 // deleted
        {{"--as-of", "20250325"}, true, "storeRow"},                   // added again
        {{}, true, "storeRow"},                                        // the live settings
    };
    for (const auto &c : cases) {
        const CommandRun run = check(c.arguments);
        ASSERT_EQ(run.code, 0) << c.arguments.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.json().value("returnable").toBool(), c.returnable) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.json().value("decidedBy").toString(), QString::fromLatin1(c.decidedBy))
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.json().value("asOf").toString(), c.arguments.value(1)) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(check({"--as-of", "20250230"}).code, 1) << "no such day";
}

TEST_F(HistoryCommand, RefusesAKeyOrADayThatCannotBeAsked)
{
    const struct {
        QStringList arguments;
        int code;
    } cases[] = {
        {{"--store", "0201"}, 1},                                  // no goods for kind 1
        {{"--goods", "10010001", "--kind", "7"}, 1},               // no such kind
        {{"--goods", "10010001", "--as-of", "20250230"}, 1},       // no such day
        {{"--goods", "10010001", "--store", "a", "--class", "b"}, 2}, // both
        {{"--goods", "1001'0001", "--store", "0201"}, 0},          // quoted: an empty history, nothing broken
    };
    for (const auto &c : cases) {
        const CommandRun run = history(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments.join(' ').toStdString() << "\n" << run.err.toStdString();
    }
}

} // namespace
