// Query results crossing the library border. The data service of this test
// program makes the result tables; the module, loaded as the host loads it,
// has its own copy of the data layer and reads them. The entry form opened
// through the loaded library must show what its queries read: the bill
// number, the operator's name and the names its lookups find.
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "host/ModuleEntry.h"
#include "service/DataServiceFactory.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"
#include "UiDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLibrary>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class ResultBorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataServiceOptions options;
        options.databaseUrl = QStringLiteral("sqlite:") + dir.file(QStringLiteral("demo.sqlite"));
        options.demo = true;
        options.today = QStringLiteral("20050706");
        options.demoMonthsBack = 1;
        QString error;
        HalvaneMIS_TLB::ICoorDisp *service = OpenDataService(options, &error);
        ASSERT_NE(service, nullptr) << error.toStdString();
        client = DataServiceClient(service);
        service->Release(); // the client holds it now
        library.setFileName(qEnvironmentVariable("GOODSBACK_MODULE"));
        ASSERT_TRUE(library.load()) << qPrintable(library.errorString());
        mainWindow.resize(1000, 700);
        page = new QWidget(&mainWindow);
        page->setGeometry(0, 0, 1000, 700);
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
    }

    void TearDown() override
    {
        delete form.data();
        UiDriver::settle();
    }

    // Opens the entry form through the library's exported entry point.
    void openEntryForm()
    {
        auto entry = reinterpret_cast<ModuleEntryPoint>(library.resolve(kModuleEntryPoints[0]));
        ASSERT_NE(entry, nullptr);
        const QByteArray code = QByteArray(1, 3) + "001";
        entry(reinterpret_cast<std::intptr_t>(&mainWindow), page, reinterpret_cast<const unsigned char *>(code.constData()),
              page, client.service());
        UiDriver::settle();
        const auto forms = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(forms.size(), 1);
        form = forms.first();
    }

    QString text(const char *objectName) const
    {
        const auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(objectName));
        return edit ? edit->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(objectName));
    }

    // A value read by this program's own copy of the data layer.
    QString read(const QString &sql, const QString &field) const
    {
        ClientDataSet rows;
        EXPECT_TRUE(client.QueryData(sql, rows)) << sql.toStdString();
        return rows.asString(1, field);
    }

    TempDir dir;
    DataServiceClient client;
    QLibrary library;
    QWidget mainWindow;
    QWidget *page = nullptr;
    ModalWatcher messages;
    QPointer<QWidget> form;
};

TEST_F(ResultBorder, TheServicesTablesReachTheLoadedModule)
{
    // A bill number no default could give: the next one is read from the month's master table.
    ASSERT_TRUE(client.ExecuteBatch({"insert into tb200507_ddzx_thszdzb (f_zdrq,f_djh,f_zdrbm,f_zdrmc,f_thlb) "
                                     "values('20050706','0000000776','001','x','1')"}));
    openEntryForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    EXPECT_EQ(text("edtdjh"), "0000000777");
    EXPECT_EQ(text("edtzdr"), read("select f_zymc from tbzyda where f_zybm='001'", "f_zymc")); // operator info
    EXPECT_FALSE(text("edtzdr").isEmpty());

    // The department lookup of the page header.
    auto *code = form->findChild<QLineEdit *>(QStringLiteral("EdtFthpsbm"));
    ASSERT_NE(code, nullptr);
    code->setFocus();
    UiDriver::settle();
    UiDriver::type(QStringLiteral("0101"));
    UiDriver::press(Qt::Key_Return);
    const QString centre = read("select f_bmmc from tbbmda where f_bmbm='0101'", "f_bmmc");
    ASSERT_FALSE(centre.isEmpty());
    EXPECT_EQ(text("EdtFthpsmc"), centre);

    // The goods lookup of the grid: the code typed into the first row brings the name.
    auto *grid = form->findChild<QAbstractItemView *>(QStringLiteral("GridFthsp"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    UiDriver::clickCell(grid, 0, 0);
    UiDriver::settle();
    UiDriver::type(QStringLiteral("10010001"));
    UiDriver::press(Qt::Key_Return);
    QStringList cells;
    for (int col = 0; col < grid->model()->columnCount(); ++col)
        cells << grid->model()->index(0, col).data().toString();
    const QString goods = read("select f_spmc from tbspda where f_spbm='10010001'", "f_spmc");
    ASSERT_FALSE(goods.isEmpty());
    EXPECT_TRUE(cells.contains(goods)) << cells.join('|').toStdString();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
}

} // namespace
