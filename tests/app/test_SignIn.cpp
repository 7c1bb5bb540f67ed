// 登录 in the host: a wrong code and a wrong password get the same answer
// and a pause that grows with each further try; the right password lets the
// operator in; a demo database's operator goes in without a question and
// the title says it is the demo; a cancelled sign-in on switching keeps the
// database that was open.
#include "HostMainWindow.h"
#include "HostSession.h"
#include "HostSignIn.h"
#include "SignInDialog.h"

#include "service/DataServiceFactory.h"
#include "service/SqlDataService.h"
#include "support/ModalWatcher.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const QString kSignInPassword = QStringLiteral("host's password");

// A database set up with operator 001 and a password, and the demo beside it.
class HostSignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        own = "sqlite:" + dir.file("own.sqlite");
        DataServiceOptions options;
        options.databaseUrl = own;
        options.today = "20050706";
        options.goLiveMonth = "200507";
        DatabaseInitialisation init{"001", "甲"};
        init.password = kSignInPassword;
        options.initialise = init;
        QString error;
        service = static_cast<SqlDataService *>(OpenDataService(options, &error));
        ASSERT_NE(service, nullptr) << error.toStdString();
    }

    void TearDown() override
    {
        if (service)
            service->Release();
    }

    DataServiceOptions demoOptions() const
    {
        DataServiceOptions options;
        options.databaseUrl = "sqlite:" + dir.file("demo.sqlite");
        options.demo = true;
        options.today = "20050706";
        options.demoMonthsBack = 1;
        return options;
    }

    static void type(SignInDialog &dialog, const QString &code, const QString &password)
    {
        dialog.findChild<QLineEdit *>("signInCode")->setText(code);
        dialog.findChild<QLineEdit *>("signInPassword")->setText(password);
        dialog.tryAccept();
    }

    TempDir dir;
    QString own;
    SqlDataService *service = nullptr;
};

} // namespace

TEST_F(HostSignIn, AWrongCodeOrPasswordGetsOneAnswerAndAGrowingPause)
{
    SignInDialog dialog(service->operatorAccounts(), own, "001");
    EXPECT_EQ(dialog.windowTitle(), "登录");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("signInPassword")->echoMode(), QLineEdit::Password);
    type(dialog, "001", "wrong");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.message().startsWith(WrongSignInMessage())) << dialog.message().toStdString();
    EXPECT_TRUE(dialog.isWaiting());
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("signInPassword")->text().isEmpty()) << "the typed password is cleared";
    const QString afterWrongPassword = dialog.message();

    SignInDialog other(service->operatorAccounts(), own, "999");
    type(other, "999", kSignInPassword);
    EXPECT_EQ(other.message(), afterWrongPassword) << "an unknown code is answered as a wrong password";
    EXPECT_FALSE(other.message().contains("999"));

    // While it waits, a further try is not even checked.
    type(dialog, "001", kSignInPassword);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.wrongTries(), 1);

    const struct {
        int wrong;
        int pauseMs;
    } pauses[] = {{0, 0}, {1, 1000}, {2, 2000}, {3, 4000}, {5, 16000}, {6, 30000}, {40, 30000}};
    for (const auto &p : pauses)
        EXPECT_EQ(SignInDelayMs(p.wrong), p.pauseMs) << p.wrong;
}

TEST_F(HostSignIn, TheRightPasswordLetsTheOperatorInAndADisabledOneIsToldSo)
{
    SignInDialog dialog(service->operatorAccounts(), own, "001");
    type(dialog, " 001 ", kSignInPassword);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.account().code, "001");
    EXPECT_FALSE(dialog.account().demo);

    QString error;
    ASSERT_TRUE(service->operatorAccounts().disable("001", &error)) << error.toStdString();
    SignInDialog disabled(service->operatorAccounts(), own, "001");
    type(disabled, "001", kSignInPassword);
    EXPECT_EQ(disabled.result(), QDialog::Rejected);
    EXPECT_EQ(disabled.message(), DisabledOperatorMessage("001"));
}

TEST_F(HostSignIn, TheDemoLetsItsOperatorInAndSwitchingNeedsASignIn)
{
    ModalWatcher dialogs;
    int asked = 0;
    bool answer = false;
    dialogs.onOtherDialog = [&](QWidget *widget) {
        auto *dialog = qobject_cast<SignInDialog *>(widget);
        ASSERT_NE(dialog, nullptr);
        ++asked;
        if (answer)
            type(*dialog, "001", kSignInPassword);
        else
            dialog->reject();
    };
    HostSession session;
    session.setSignIn([](HalvaneMIS_TLB::ICoorDisp *next, QString *why) {
        return SignInOnService(next, "001", false, nullptr, why);
    });
    QString error;
    ASSERT_TRUE(session.open(demoOptions(), &error)) << error.toStdString();
    EXPECT_EQ(asked, 0) << "the demo asks nothing";
    ASSERT_TRUE(session.signedIn());
    EXPECT_TRUE(session.signedIn()->demo);
    HostMainWindow window(session, session.signedIn()->code);
    EXPECT_TRUE(window.windowTitle().contains("演示数据库")) << window.windowTitle().toStdString();
    HalvaneMIS_TLB::ICoorDisp *demo = session.service();

    // Cancelled: the demo stays open.
    DataServiceOptions ownOptions;
    ownOptions.databaseUrl = own;
    ownOptions.today = "20050706";
    ownOptions.requireInitialised = true;
    EXPECT_FALSE(window.switchDatabase(ownOptions, false, &error));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(session.service(), demo);
    EXPECT_TRUE(window.windowTitle().contains("演示数据库"));

    // Signed in: the own database, no demo note in the title.
    answer = true;
    EXPECT_TRUE(window.switchDatabase(ownOptions, false, &error)) << error.toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_NE(session.service(), demo);
    ASSERT_TRUE(session.signedIn());
    EXPECT_FALSE(session.signedIn()->demo);
    EXPECT_FALSE(window.windowTitle().contains("演示数据库")) << window.windowTitle().toStdString();
    EXPECT_TRUE(window.windowTitle().contains("操作员 001 甲")) << window.windowTitle().toStdString();
}

// A database set up before passwords were kept opens, but nobody can sign
// in yet: the dialog says how to set the first password.
TEST_F(HostSignIn, ADatabaseWithoutPasswordsSaysHowToSetTheFirst)
{
    QSqlQuery query(QSqlDatabase::database(service->connectionName()));
    ASSERT_TRUE(query.exec("update tbzyda set f_mmhash=null"));
    ModalWatcher dialogs;
    QString notice;
    dialogs.onOtherDialog = [&](QWidget *widget) {
        if (auto *label = widget->findChild<QLabel *>("signInNotice"); label && label->isVisible())
            notice = label->text();
        qobject_cast<QDialog *>(widget)->reject();
    };
    QString error;
    EXPECT_FALSE(SignInOnService(service, "001", false, nullptr, &error));
    EXPECT_TRUE(notice.contains("goodsback operator passwd")) << notice.toStdString();
    EXPECT_TRUE(error.isEmpty()) << "cancelled, not failed";
}
