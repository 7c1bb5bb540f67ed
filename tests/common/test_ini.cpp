/*
 * Checks the INI reader and writer against files in temporary folders. Values round-trip with
 * non-ASCII section and key names stored as UTF-8. Names match regardless of letter case but keep
 * their first spelling, and hand-written lines survive a write. The last tests check how the
 * folder for the file is chosen, including the fallback to the user config folder. That test
 * points XDG_CONFIG_HOME at a temporary folder and puts the old value back at the end.
 */
#include "common/IniFile.h"
#include "common/global.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

#include <unistd.h>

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
    // The raw file shows the key stored as UTF-8 under its section header, and only one 列宽 line
    // shows that the overwrite replaced the line instead of adding one.
    EXPECT_TRUE(text.contains("[退货设置]\n列宽=0,0")) << qPrintable(text);
    EXPECT_EQ(text.count("列宽"), 1);
}

TEST(IniFile, SectionsAndKeysMatchWithoutCase)
{
    TempDir dir;
    WriteIniString(kIniFileName, "Excel", "Path", "/data/xls", dir.path());
    EXPECT_EQ(ReadIniString(kIniFileName, "EXCEL", "path", "", dir.path()), "/data/xls");
    // A write with differently cased names updates the existing entry, and the stored section and
    // key keep the spelling of the first write.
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
    // Writing into a file made by hand must leave its comment line and its other section in place.
    WriteIniString(kIniFileName, "A", "b", "c", dir.path());
    EXPECT_EQ(ReadIniString(kIniFileName, "Other", "keep", "", dir.path()), "yes");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("; written by hand\n"));
}

TEST(IniFile, FolderRuleAndFailedWrite)
{
    // A named folder is used as given, while an empty folder or a lone backslash falls back to the
    // executable's folder.
    EXPECT_EQ(IniFilePath(kIniFileName, "/tmp/x/"), "/tmp/x/Halvanepos.ini");
    EXPECT_EQ(IniFilePath(kIniFileName, ""), HostExecutableFolder() + "Halvanepos.ini");
    EXPECT_EQ(IniFilePath(kIniFileName, "\\"), HostExecutableFolder() + "Halvanepos.ini");
    // Writing into a folder that does not exist throws IniWriteError.
    EXPECT_THROW(WriteIniString(kIniFileName, "A", "b", "c", "/nonexistent-folder/deeper/"), IniWriteError);
}

// The INI folder when none is named: the executable's folder when it can be
// written to (a build tree), else the user's config folder (an installed host
// whose folder belongs to root).
TEST(IniFile, FolderFallsBackToUserConfigWhenExecutableFolderIsReadOnly)
{
    TempDir configHome;
    const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME pointing at a temporary folder, Qt's AppConfigLocation lands inside it.
    // The asserts confirm this and that the folder does not exist yet.
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    const QString userConfig = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + '/';
    ASSERT_TRUE(userConfig.startsWith(configHome.path())) << qPrintable(userConfig);
    ASSERT_FALSE(QDir(userConfig).exists());

    enum class Folder { Writable, ReadOnly, Missing };
    struct Case {
        const char *name;
        Folder folder;
        bool keepsOwnFolder;
    };
    const Case cases[] = {
        {"writable folder", Folder::Writable, true},
        {"read-only folder", Folder::ReadOnly, false},
        {"missing folder", Folder::Missing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        QString executableFolder = dir.path();
        if (c.folder == Folder::Missing)
            executableFolder += "gone/";
        if (c.folder == Folder::ReadOnly) {
            if (geteuid() == 0) {
                // root writes into a read-only folder anyway: nothing to fall back from.
                std::printf("[ note     ] %s: skipped when run as root\n", c.name);
                continue;
            }
            // Owner read and execute without write makes the folder read-only for a user other
            // than root.
            ASSERT_TRUE(QFile::setPermissions(executableFolder, QFile::ReadOwner | QFile::ExeOwner));
        }

        const QString chosen = IniFileFolderFor(executableFolder);
        EXPECT_EQ(chosen, c.keepsOwnFolder ? executableFolder : userConfig);
        WriteIniString(kIniFileName, "Excel", "Path", c.name, chosen);
        EXPECT_EQ(ReadIniString(kIniFileName, "Excel", "Path", "", chosen), c.name);
        // The INI file appears in the executable folder only when that folder was kept. Otherwise
        // the write went to the user config folder.
        EXPECT_EQ(QFile::exists(executableFolder + kIniFileName), c.keepsOwnFolder);

        // Gives back the write permission that the read-only case took away.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The variable is restored, or unset if it had no value before, so later tests see the real
    // user config location.
    if (oldConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfigHome);
}
