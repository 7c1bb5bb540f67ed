#include "common/IniFile.h"
#include "common/global.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(IniFile, RoundTripKeepsChineseKeysReadable)
{
    TempDir dir;
    WriteIniString(kIniFileName, "ColorOption", "背景色", "14614267", dir.path());
    WriteIniString(kIniFileName, "退货设置", "列宽", "1,80", dir.path());
    WriteIniString(kIniFileName, "退货设置", "列宽", "0,0", dir.path()); // overwrite

    EXPECT_EQ(ReadIniString(kIniFileName, "ColorOption", "背景色", "none", dir.path()), "14614267");
    EXPECT_EQ(ReadIniString(kIniFileName, "退货设置", "列宽", "none", dir.path()), "0,0");

    QFile file(dir.file(kIniFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[退货设置]\n列宽=0,0")) << qPrintable(text);
    EXPECT_EQ(text.count("列宽"), 1);
}

TEST(IniFile, SectionsAndKeysMatchWithoutCase)
{
    TempDir dir;
    WriteIniString(kIniFileName, "Excel", "Path", "/data/xls", dir.path());
    EXPECT_EQ(ReadIniString(kIniFileName, "EXCEL", "path", "", dir.path()), "/data/xls");
    WriteIniString(kIniFileName, "excel", "PATH", "/other", dir.path());
    const IniFile ini(dir.file(kIniFileName));
    EXPECT_EQ(ini.sections(), QStringList{"Excel"});
    EXPECT_EQ(ini.keys("Excel"), QStringList{"Path"});
    EXPECT_EQ(ini.value("Excel", "Path").value_or(""), "/other");
}

TEST(IniFile, MissingFileGivesDefaultAndKeepsForeignLines)
{
    TempDir dir;
    EXPECT_EQ(ReadIniString(kIniFileName, "A", "b", "dflt", dir.path()), "dflt");

    QFile file(dir.file(kIniFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; written by hand\n[Other]\nkeep=yes\n");
    file.close();
    WriteIniString(kIniFileName, "A", "b", "c", dir.path());
    EXPECT_EQ(ReadIniString(kIniFileName, "Other", "keep", "", dir.path()), "yes");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("; written by hand\n"));
}

TEST(IniFile, FolderRuleAndFailedWrite)
{
    EXPECT_EQ(IniFilePath(kIniFileName, "/tmp/x/"), "/tmp/x/Halvanepos.ini");
    EXPECT_EQ(IniFilePath(kIniFileName, ""), HostExecutableFolder() + "Halvanepos.ini");
    EXPECT_EQ(IniFilePath(kIniFileName, "\\"), HostExecutableFolder() + "Halvanepos.ini");
    EXPECT_THROW(WriteIniString(kIniFileName, "A", "b", "c", "/nonexistent-folder/deeper/"), IniWriteError);
}
