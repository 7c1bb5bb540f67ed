// The warning the entry form shows before it saves a bill that contradicts
// the settings in force, driven as a user would on the demo database (SQLite,
// or PostgreSQL when the run asks for it).
#include "EntryFormDriver.h"

#include "entry/BillSaver.h"
#include "entry/BillStatements.h"
#include "entry/ReturnSettings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QRegularExpression>

using namespace ReturnSettings;

namespace {

const QString kMaster = QStringLiteral("tb200507_ddzx_thszdzb");

// The test's centre starts without settings, but for `live`.
void setLiveSettings(EntryFormDriver &d, const QStringList &live)
{
    QStringList statements{"delete from tbddzx_nothsp where f_dcbm='0101'", "delete from tbddzx_thsp where f_dcbm='0101'",
                           "delete from tbddzx_thrq where f_dcbm='0101'"};
    ASSERT_TRUE(d.execute(statements + live));
}

void addGoods(EntryFormDriver &d, int row, const QString &code)
{
    d.typeCell(KindNonReturnable, 0, row, code);
    d.press(Qt::Key_Return);
}

// A returnable row for one store.
void addReturnable(EntryFormDriver &d, int row, const QString &store, const QString &goods, const QString &from,
                   const QString &to)
{
    d.pickType(KindReturnable, row, 1);
    d.typeCell(KindReturnable, 1, row, store);
    d.press(Qt::Key_Return);
    d.typeCell(KindReturnable, 3, row, goods);
    d.press(Qt::Key_Return);
    d.typeCell(KindReturnable, 5, row, from);
    d.typeCell(KindReturnable, 6, row, to);
}

qint64 billCount(const EntryFormDriver &d)
{
    return d.query("select count(*) n from " + kMaster).asInteger(1, "n");
}

// The statement-log blocks written since `mark` (a length of the log): the
// operation of each and its statements.
struct LogBlock {
    QString operation;
    QStringList statements;
};

QList<LogBlock> blocksSince(const EntryFormDriver &d, qsizetype mark)
{
    static const QRegularExpression label(QStringLiteral("^sql( \\d+/\\d+)?: "));
    QList<LogBlock> blocks;
    for (const QString &text : d.sqlLog().mid(mark).split(QStringLiteral("=== "), Qt::SkipEmptyParts)) {
        LogBlock block{text.section('\n', 0, 0), {}};
        for (const QString &line : text.split('\n'))
            if (const auto m = label.match(line); m.hasMatch())
                block.statements << line.mid(m.capturedLength());
        blocks << block;
    }
    return blocks;
}

QStringList writtenSince(const EntryFormDriver &d, qsizetype mark)
{
    QStringList written;
    for (const LogBlock &block : blocksSince(d, mark))
        for (const QString &sql : block.statements)
            if (!sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                written << sql;
    return written;
}

QWidget *conflictPanel(const EntryFormDriver &d)
{
    return d.form->findChild<QWidget *>(QStringLiteral("pnlConflicts"));
}

QPushButton *button(const EntryFormDriver &d, const char *name)
{
    return d.form->findChild<QPushButton *>(QLatin1String(name));
}

// A returnable row for goods the centre does not take back, entered without
// a message: the bill the save will warn about.
void enterContradictingRow(EntryFormDriver &d)
{
    setLiveSettings(d, {"insert into tbddzx_nothsp (f_dcbm,f_spbm) values('0101','10010001')"});
    d.chooseCentre(KindReturnable, "0101");
    addReturnable(d, 1, "0201", "10010001", "20050706", "20050731");
    ASSERT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
}

} // namespace

TEST(ConflictWarning, ContradictingBillWaitsForTheUsersAnswer)
{
    EntryFormDriver d;
    ASSERT_NO_FATAL_FAILURE(enterContradictingRow(d));
    const qint64 bills = billCount(d);

    // 返回修改 by its button, then by Escape: nothing is written either time.
    for (const bool byEscape : {false, true}) {
        const qsizetype mark = d.sqlLog().size();
        d.save();
        QWidget *panel = conflictPanel(d);
        ASSERT_TRUE(panel && panel->isVisible()) << "escape: " << byEscape;
        EXPECT_FALSE(d.form->findChild<QWidget *>("pnlInfo")->isVisible()) << "no save run yet";
        const QString text = panel->findChild<QPlainTextEdit *>("conflictList")->toPlainText();
        EXPECT_TRUE(text.contains("退货商品第1行")) << text.toStdString();
        EXPECT_TRUE(text.contains("10010001")) << text.toStdString();
        EXPECT_TRUE(text.contains("在用设置中它不可退")) << text.toStdString();
        EXPECT_EQ(d.focused(), button(d, "btnBackToEdit"));
        d.press(Qt::Key_Tab);
        d.press(Qt::Key_Tab);
        d.press(Qt::Key_Tab);
        EXPECT_TRUE(panel->isAncestorOf(d.focused())) << "the focus stays in the warning";

        if (byEscape) {
            d.press(Qt::Key_Escape);
        } else {
            button(d, "btnBackToEdit")->click();
            d.settle();
        }
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(d.focused(), d.grid(KindReturnable)) << "back in the grid";
        EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();
        EXPECT_EQ(writtenSince(d, mark), QStringList{}) << "nothing saved";
        EXPECT_EQ(billCount(d), bills);
        EXPECT_EQ(d.form->Page(KindReturnable).records().recordCount(), 1) << "the bill stays as typed";
    }

    // 仍然保存: the usual save run follows.
    d.save();
    ASSERT_TRUE(conflictPanel(d)->isVisible());
    button(d, "btnSaveAnyway")->click();
    d.settle();
    EXPECT_FALSE(conflictPanel(d)->isVisible());
    EXPECT_TRUE(d.form->findChild<QWidget *>("pnlInfo")->isVisible());
    EXPECT_TRUE(d.logText().contains("保存成功")) << d.logText().toStdString();
    EXPECT_EQ(billCount(d), bills + 1);
    EXPECT_EQ(d.query("select f_bmbm from tbddzx_thsp where f_dcbm='0101' and f_spbm='10010001'").asString(1, "f_bmbm"),
              "0201");
    d.confirmSave();
    EXPECT_TRUE(d.form->Page(KindReturnable).records().isEmpty());
}

TEST(ConflictWarning, BillWithoutConflictSavesAsBefore)
{
    EntryFormDriver d;
    // Settings in force that the bill does not contradict: another goods item,
    // another store's window, the same return day.
    setLiveSettings(d, {"insert into tbddzx_nothsp (f_dcbm,f_spbm) values('0101','10010005')",
                        "insert into tbddzx_thsp (f_dcbm,f_bmlx,f_bmbm,f_spbm,f_qsrq,f_jsrq,f_bz) "
                        "values('0101','1','0202','10010002','20050701','20050801','')",
                        "insert into tbddzx_thrq (f_dcbm,f_bmlx,f_bmbm,f_thrq) values('0101','1','0202','20050710')"});
    d.chooseCentre(KindNonReturnable, "0101");
    addGoods(d, 1, "10010001");
    d.chooseCentre(KindReturnable, "0101");
    addReturnable(d, 1, "0201", "10010002", "20050706", "20050731");
    ASSERT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();

    const qsizetype mark = d.sqlLog().size();
    const qint64 first = BillSaver::NextBillNumber(d.client, "200507").value_or("0").toLongLong();
    d.save();
    EXPECT_FALSE(conflictPanel(d)->isVisible());
    ASSERT_TRUE(d.form->findChild<QWidget *>("pnlInfo")->isVisible());
    EXPECT_TRUE(d.messages.texts.isEmpty()) << d.messages.texts.join('|').toStdString();

    // The statements written are those of the save run alone: each page's
    // batch as the saver builds it, with the numbers the bills received.
    const BillHeader header{"200507", "20050706", "001", "系统管理员"};
    QStringList expected;
    for (int p : {KindNonReturnable, KindReturnable})
        expected += BillStatements::PageBatch(header, ZeroPadNumber(10, true, first + p), p, d.form->Page(p).records(),
                                              "0101");
    EXPECT_EQ(writtenSince(d, mark), expected);

    // The check reads before the save writes: one statement per page with rows.
    const QList<LogBlock> blocks = blocksSince(d, mark);
    qsizetype firstBatch = -1, checks = 0, lastCheck = -1;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (firstBatch < 0 && blocks[i].operation.contains("ExecuteBatch"))
            firstBatch = i;
        if (blocks[i].statements.join(' ').contains("f_kind")) {
            ++checks;
            lastCheck = i;
        }
    }
    EXPECT_EQ(checks, 2);
    EXPECT_GE(firstBatch, 0);
    EXPECT_LT(lastCheck, firstBatch);
}

// The warning answered from the keyboard alone: Enter presses the button that
// has the focus, 返回修改 where the focus starts, 仍然保存 after a Tab.
TEST(ConflictWarning, EnterPressesTheFocusedButton)
{
    EntryFormDriver d;
    ASSERT_NO_FATAL_FAILURE(enterContradictingRow(d));
    const qint64 bills = billCount(d);

    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        d.save();
        ASSERT_TRUE(conflictPanel(d)->isVisible());
        ASSERT_EQ(d.focused(), button(d, "btnBackToEdit"));
        d.press(enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(conflictPanel(d)->isVisible()) << "Enter on 返回修改 goes back";
        EXPECT_EQ(d.focused(), d.grid(KindReturnable));
        EXPECT_EQ(billCount(d), bills);
    }

    d.save();
    ASSERT_TRUE(conflictPanel(d)->isVisible());
    d.press(Qt::Key_Tab);
    ASSERT_EQ(d.focused(), button(d, "btnSaveAnyway"));
    d.press(Qt::Key_Return);
    EXPECT_FALSE(conflictPanel(d)->isVisible()) << "Enter on 仍然保存 saves";
    EXPECT_TRUE(d.form->findChild<QWidget *>("pnlInfo")->isVisible());
    EXPECT_TRUE(d.logText().contains("保存成功")) << d.logText().toStdString();
    EXPECT_EQ(billCount(d), bills + 1);
    d.confirmSave();
}

// Goods loaded by supplier for two suppliers that share a goods item: it
// stands on the page twice, both 增加. Ctrl+S names both rows, offers only
// 返回修改 (the engine would refuse the second row) and sends nothing; once
// one row is gone the bill saves.
TEST(ConflictWarning, ASettingEnteredTwiceIsNamedAndNothingIsSent)
{
    EntryFormDriver d;
    ASSERT_NO_FATAL_FAILURE(setLiveSettings(d, {}));
    const ClientDataSet shared = d.query("select a.f_gysbm as a, b.f_gysbm as b, a.f_spbm as g from tbgysdz a "
                                         "join tbgysdz b on b.f_spbm=a.f_spbm and b.f_gysbm>a.f_gysbm "
                                         "order by a.f_gysbm, b.f_gysbm, a.f_spbm");
    ASSERT_GT(shared.recordCount(), 0) << "the demo has suppliers with goods in common";
    const QString list = shared.asString(1, "a") + "|" + shared.asString(1, "b");
    const QString goods = shared.asString(1, "g");
    d.chooseCentre(KindNonReturnable, "0101");
    d.messages.onOtherDialog = [list](QWidget *dialog) {
        dialog->findChild<QLineEdit *>()->setText(list);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    };
    d.form->findChild<QToolButton *>(QStringLiteral("btnload"))->click();
    d.settle();
    d.messages.onOtherDialog = nullptr;
    const ClientDataSet &rows = d.form->Page(KindNonReturnable).records();
    QList<int> twice;
    for (int rec = 1; rec <= rows.recordCount(); ++rec)
        if (rows.asString(rec, "f_spbm") == goods)
            twice << rec;
    ASSERT_EQ(twice.size(), 2) << "the load puts the shared goods item on the page twice";
    const qint64 bills = billCount(d);
    const qsizetype mark = d.sqlLog().size();

    d.focusOn(d.grid(KindNonReturnable)); // the input box has closed
    d.save();
    QWidget *panel = conflictPanel(d);
    ASSERT_TRUE(panel && panel->isVisible());
    const QString text = panel->findChild<QPlainTextEdit *>("conflictList")->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("非退货商品第%1行与第%2行是同一商品 %3").arg(twice[0]).arg(twice[1]).arg(goods)))
        << text.toStdString();
    EXPECT_TRUE(panel->findChild<QLabel *>("conflictTitle")->text().contains("出现两次"));
    EXPECT_FALSE(button(d, "btnSaveAnyway")->isVisible()) << "no save anyway for what cannot be saved";
    EXPECT_EQ(d.focused(), button(d, "btnBackToEdit"));
    d.press(Qt::Key_Tab);
    EXPECT_NE(d.focused(), button(d, "btnSaveAnyway"));
    d.press(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(blocksSince(d, mark).size(), 0) << "nothing was sent, not even a query";
    EXPECT_EQ(billCount(d), bills);

    // The second row removed (删  行, Ctrl+D), the same bill saves.
    d.grid(KindNonReturnable)->setFocus();
    d.grid(KindNonReturnable)->FocusCell(0, twice[1]);
    d.settle();
    d.press(Qt::Key_D, Qt::ControlModifier);
    int left = 0;
    for (int rec = 1; rec <= rows.recordCount(); ++rec)
        left += rows.asString(rec, "f_spbm") == goods;
    ASSERT_EQ(left, 1);
    d.save();
    EXPECT_FALSE(conflictPanel(d)->isVisible());
    EXPECT_TRUE(d.logText().contains("保存成功")) << d.logText().toStdString();
    EXPECT_EQ(billCount(d), bills + 1);
    d.confirmSave();
}
