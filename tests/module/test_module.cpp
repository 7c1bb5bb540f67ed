// The module as a host sees it: a library with three entry points.
#include "host/HostMessage.h"
#include "host/ModuleEntry.h"
#include "support/ModalWatcher.h"
#include "support/RecordingDataService.h"

#include <QApplication>
#include <QWidget>
#include <QLibrary>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
QString modulePath()
{
    // An empty variable makes the tests' first assertion fail.
    return qEnvironmentVariable("GOODSBACK_MODULE");
}
} // namespace

TEST(Module, ExportsOnlyTheThreeEntryPoints)
{
    ASSERT_FALSE(modulePath().isEmpty());
    QProcess nm;
    // nm prints each defined dynamic symbol of the library on its own line as address, type letter
    // and name.
    nm.start("nm", {"-D", "--defined-only", modulePath()});
    ASSERT_TRUE(nm.waitForFinished());
    QStringList names;
    for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        // The type letter is read as the second-to-last field, so a line with no address still
        // parses.
        const QString type = parts.value(parts.size() - 2);
        const QString name = parts.last();
        const bool linkerSymbol = name == "__bss_start" || name == "_edata" || name == "_end";
        // Linker boundary symbols are skipped, and only text, data, bss, weak, read-only and
        // indirect symbols count as exports.
        if (!linkerSymbol && QString("TDBWVRi").contains(type))
            names.append(name);
    }
    // Sorting makes the comparison independent of the order nm prints in.
    names.sort();
    EXPECT_EQ(names, (QStringList{"GetQuernFormBillSearch", "GetQuernFormInfoBrower", "GetQuernFormInput"}))
        << qPrintable(names.join(' '));
}

TEST(Module, EntryPointsOpenTheirFormsEmbedded)
{
    QLibrary library(modulePath());
    ASSERT_TRUE(library.load()) << qPrintable(library.errorString());
    RecordingDataService service;
    ModalWatcher answerMessages; // the scripted service lacks the parameters a form asks for
    QWidget mainWindow;
    // The operator code "001" is preceded by its length byte 3, as a host passes it.
    const QByteArray code = QByteArray(1, 3) + "001";
    const char *captions[] = {"退货设置单录入", "退货设置单明细查询", "配送退货设置信息浏览"};
    for (int i = 0; i < 3; ++i) {
        auto entry = reinterpret_cast<ModuleEntryPoint>(library.resolve(kModuleEntryPoints[i]));
        ASSERT_NE(entry, nullptr) << kModuleEntryPoints[i];
        // A fresh page serves as both host control and parent, so exactly one direct child form
        // must appear on it.
        QWidget page;
        page.resize(700, 500);
        entry(reinterpret_cast<std::intptr_t>(&mainWindow), &page, reinterpret_cast<const unsigned char *>(code.constData()),
              &page, &service);
        const auto forms = page.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(forms.size(), 1);
        EXPECT_EQ(forms[0]->windowTitle(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(forms[0]->size(), page.size());
        EXPECT_GE(service.refCount(), 1u);
    }
    // Unloading must release every reference the module still holds on the service.
    ASSERT_TRUE(library.unload());
    EXPECT_EQ(service.refCount(), 0u) << "unloading releases the data service";
}
