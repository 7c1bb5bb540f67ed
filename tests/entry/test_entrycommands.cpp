// The entry form's commands of the import half as a user meets them: the
// folder setting with its questions, the import into the active page with
// its panel and what 确  定 does afterwards, goods loaded by supplier, and
// the operation dialog opened from the returnable-goods page.
#include "EntryFormDriver.h"
#include "entry/PageColumns.h"
#include "entry/ReturnSettings.h"
#include "support/EncryptedWorkbooks.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ReturnSettings;

namespace {

class EntryImport : public ::testing::Test {
protected:
    void click(const char *button)
    {
        auto *b = d.form->findChild<QToolButton *>(QLatin1String(button));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        b->click();
        d.settle();
    }
    // Answers the next input dialogs in turn: a text to confirm, or nothing to cancel.
    void answerInputs(QList<std::optional<QString>> answers)
    {
        d.messages.onOtherDialog = [this, answers](QWidget *dialog) mutable {
            auto *edit = dialog->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            inputShown << edit->text();
            const std::optional<QString> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
            if (!answer)
                return; // rejected by the watcher
            edit->setText(*answer);
            dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        };
    }
    QString storedPath() const
    {
        return d.form->ExcelPath();
    }
    QString writeCsv(const QString &name, const QStringList &lines)
    {
        const QString path = d.dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join('\n') + '\n').toUtf8());
        return path;
    }

    // Each test starts without a stored folder: the INI file beside the test
    // program goes before the form opens.
    struct FreshSettings {
        FreshSettings() { QFile::remove(QCoreApplication::applicationDirPath() + "/Halvanepos.ini"); }
    } fresh;
    EntryFormDriver d;
    QStringList inputShown;
};

TEST_F(EntryImport, TheFolderSettingAsksBeforeItCreatesAndStoresOnlyWhatExists)
{
    ASSERT_TRUE(d.form);
    EXPECT_EQ(storedPath(), QDir::homePath());

    // Cancelled, then empty: nothing stored.
    answerInputs({std::nullopt});
    click("btnpath");
    answerInputs({QStringLiteral("   ")});
    click("btnpath");
    EXPECT_EQ(d.messages.texts, QStringList{"没有输入Excel的存放路径！"});
    EXPECT_EQ(storedPath(), QDir::homePath());

    // A new folder: created after the question, then stored.
    const QString folder = d.dir.file(QStringLiteral("表格/导入"));
    answerInputs({folder});
    click("btnpath");
    EXPECT_EQ(d.messages.texts.last(), "设置的路径不存在，是否创建？");
    EXPECT_EQ(d.messages.captions.last(), "提示");
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(storedPath(), folder);
    EXPECT_EQ(inputShown.last(), QDir::homePath());

    // The question cancelled: not created, not stored.
    d.messages.setAnswer([](const QMessageBox &) { return QMessageBox::Cancel; });
    answerInputs({d.dir.file(QStringLiteral("另一个"))});
    click("btnpath");
    EXPECT_FALSE(QDir(d.dir.file(QStringLiteral("另一个"))).exists());
    EXPECT_EQ(storedPath(), folder);

    // A folder that cannot be created: the message, then the setting starts
    // over with the stored folder.
    d.messages.setAnswer({});
    const QString file = writeCsv(QStringLiteral("plain.txt"), {"x"});
    answerInputs({file + "/sub", std::nullopt});
    click("btnpath");
    EXPECT_EQ(d.messages.texts.last(), "路径设置错误，请重新设置！");
    EXPECT_EQ(inputShown.mid(inputShown.size() - 2), (QStringList{folder, folder}));
    EXPECT_EQ(storedPath(), folder);
}

TEST_F(EntryImport, ImportNeedsACentreBeforeTheChooserOpens)
{
    ASSERT_TRUE(d.form);
    int chooserCalls = 0;
    d.form->SetWorkbookChooser([&](const QString &) {
        ++chooserCalls;
        return QString();
    });
    click("btnImport");
    EXPECT_EQ(d.messages.texts, QStringList{"没有输入配送中心信息！"});
    EXPECT_EQ(chooserCalls, 0);
}

TEST_F(EntryImport, ImportsIntoTheActivePageAndOkKeepsTheRows)
{
    ASSERT_TRUE(d.form);
    d.chooseCentre(KindNonReturnable, QStringLiteral("0101"));
    d.settle();
    // A save with nothing to save leaves a new bill pending; the import clears it.
    d.save();
    d.settle();
    const QString goods = d.query(QStringLiteral("select f_spbm from tbspda where f_mj=1 order by f_spbm limit 1"))
                              .asString(1, QStringLiteral("f_spbm"));
    const QString path = writeCsv(QStringLiteral("goods.csv"), {"商品编码,商品名称", goods + ",甲", goods + ",乙"});
    QString folderGiven;
    d.form->SetWorkbookChooser([&](const QString &folder) {
        folderGiven = folder;
        return path;
    });
    click("btnImport");
    EXPECT_EQ(folderGiven, QDir::homePath());
    auto *panel = d.form->findChild<QWidget *>(QStringLiteral("pnlInfo"));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(d.form->findChild<QLabel *>(QStringLiteral("pnltitle"))->text(), "导入提示");
    const QString log = d.logText();
    EXPECT_TRUE(log.startsWith("非退货商品:\n  Excel导入操作开始...")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("  错误信息:\n      商品" + goods + "已经存在!\n  Excel导入操作结束...")) << log.toStdString();
    EXPECT_EQ(d.form->findChild<QWidget *>(QStringLiteral("Gauge"))->property("value").toInt(), 100);
    EXPECT_EQ(d.form->Page(KindNonReturnable).records().recordCount(), 1);
    EXPECT_EQ(d.grid(KindNonReturnable)->Cells(0, 1), goods);
    EXPECT_EQ(d.grid(KindNonReturnable)->Cells(0, 2), "合计:1条");

    d.confirmSave();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(d.form->PanelMain()->isEnabled());
    EXPECT_EQ(d.form->Page(KindNonReturnable).records().recordCount(), 1);
    EXPECT_EQ(d.grid(KindNonReturnable)->Cells(0, 1), goods);
}

TEST_F(EntryImport, AnUnreadableFileLeavesThePageAsItWas)
{
    ASSERT_TRUE(d.form);
    d.chooseCentre(KindNonReturnable, QStringLiteral("0101"));
    d.settle();
    const QString path = d.dir.file(QStringLiteral("empty.xls"));
    QFile(path).open(QIODevice::WriteOnly);
    d.form->SetWorkbookChooser([&](const QString &) { return path; });
    click("btnImport");
    EXPECT_TRUE(d.logText().contains("读取Excel文件时出错:")) << d.logText().toStdString();
    EXPECT_EQ(d.form->Page(KindNonReturnable).records().recordCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An encrypted workbook: the import's panel says so (not that the file has no
// sheet), whatever the file is named, and the page stays as it was.
TEST_F(EntryImport, AnEncryptedWorkbookIsReportedAsEncrypted)
{
    ASSERT_TRUE(d.form);
    d.chooseCentre(KindNonReturnable, QStringLiteral("0101"));
    d.settle();
    for (const QString &name : {QStringLiteral("password.xls"), QStringLiteral("password.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = d.dir.file(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encrypted_workbooks::XlsWithFilePass());
        file.close();
        d.form->SetWorkbookChooser([&](const QString &) { return path; });
        click("btnImport");
        EXPECT_EQ(d.form->findChild<QLabel *>(QStringLiteral("pnltitle"))->text(), "导入提示");
        EXPECT_TRUE(d.logText().contains("读取Excel文件时出错:无法读取工作簿 " + name + "：工作簿已加密，请先在表格程序中取消密码后再导入。"))
            << d.logText().toStdString();
        EXPECT_EQ(d.form->Page(KindNonReturnable).records().recordCount(), 0);
        d.confirmSave();
    }
}

TEST_F(EntryImport, LoadingBySupplierFillsTheNonReturnablePage)
{
    ASSERT_TRUE(d.form);
    d.form->SetActivePage(KindReturnable);
    d.settle();
    click("btnload");
    EXPECT_EQ(d.messages.texts, QStringList{"只有非退货商品可以按供应商调入!"});
    d.form->SetActivePage(KindNonReturnable);
    d.settle();
    click("btnload");
    EXPECT_EQ(d.messages.texts.last(), "没有输入配送中心信息！");

    // The closed message boxes leave the host window inactive offscreen.
    d.focusOn(d.form->CodeEdit(KindNonReturnable));
    d.chooseCentre(KindNonReturnable, QStringLiteral("0101"));
    d.settle();
    const QString supplier = d.query(QStringLiteral("select f_gysbm from tbgysdz order by f_gysbm limit 1"))
                                 .asString(1, QStringLiteral("f_gysbm"));
    answerInputs({" " + supplier + " "});
    click("btnload");
    EXPECT_EQ(inputShown, QStringList{QString()});
    const int expected = int(d.query("select count(*) n from tbgysdz where f_gysbm='" + supplier + "'")
                                 .asInteger(1, QStringLiteral("n")));
    ASSERT_GT(expected, 0);
    EXPECT_EQ(d.form->Page(KindNonReturnable).records().recordCount(), expected);
    EXPECT_EQ(d.grid(KindNonReturnable)->Cells(0, expected + 1), QStringLiteral("合计:%1条").arg(expected));
    const QString prefix = OnPostgres() ? "left(f_gysbm," : "substr(f_gysbm,1,";
    EXPECT_TRUE(d.sqlLog().contains("where  (" + prefix + QString::number(supplier.size()) + ")='" + supplier + "')"))
        << d.sqlLog().right(400).toStdString();

    // Cancelled: the page keeps its rows.
    answerInputs({std::nullopt});
    click("btnload");
    EXPECT_EQ(d.form->Page(KindNonReturnable).records().recordCount(), expected);
}

TEST_F(EntryImport, TheOperationDialogOpensOnTheReturnableGoodsPageWithACentre)
{
    ASSERT_TRUE(d.form);
    QStringList opened;
    d.messages.onOtherDialog = [&](QWidget *dialog) { opened << dialog->windowTitle(); };
    d.form->SetActivePage(KindNonReturnable);
    d.settle();
    click("BtnOperator");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(d.messages.texts.isEmpty());
    d.form->SetActivePage(KindReturnable);
    d.settle();
    click("BtnOperator");
    EXPECT_EQ(d.messages.texts, QStringList{"没有输入配送中心信息！"});
    EXPECT_TRUE(opened.isEmpty());
    d.focusOn(d.form->CodeEdit(KindReturnable));
    d.chooseCentre(KindReturnable, QStringLiteral("0101"));
    d.settle();
    click("BtnOperator");
    EXPECT_EQ(opened, QStringList{"退货商品成批操作"});
}

} // namespace
