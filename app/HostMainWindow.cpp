#include "HostMainWindow.h"

#include "ConnectionDialog.h"
#include "ConnectionSettings.h"
#include "HostSession.h"
#include "dataservice/DataServiceClient.h"
#include "host/HostMessage.h"
#include "service/EngineInfo.h"
#include "service/SqlDataService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

#ifndef GOODSBACK_VERSION
#define GOODSBACK_VERSION "unknown"
#endif

namespace {

struct FormCommand {
    ModuleForm form;
    const char *caption;
};
const FormCommand kCommands[] = {
    {ModuleForm::Input, "退货设置单录入"},
    {ModuleForm::BillSearch, "退货设置单明细查询"},
    {ModuleForm::Info, "配送退货设置信息浏览"},
};

// The operator code as the module reads it: a length byte, then up to 255 bytes.
QByteArray shortString(const QString &text)
{
    QByteArray bytes = text.toUtf8().left(255);
    bytes.prepend(char(bytes.size()));
    return bytes;
}

// The module form a tab page holds: its child widget that is showing.
QWidget *formOf(const QWidget *page)
{
    const auto children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    const auto it = std::find_if(children.cbegin(), children.cend(),
                                 [](const QWidget *w) { return w->isVisibleTo(w->parentWidget()); });
    return it == children.cend() ? nullptr : *it;
}

// One line of the 关于 box's table: the label, a gap, the value.
QString aboutRow(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td style=\"padding-right:12px\">") + label.toHtmlEscaped() + QStringLiteral("</td><td>")
        + value.toHtmlEscaped() + QStringLiteral("</td></tr>");
}

} // namespace

bool HostTabPage::event(QEvent *event)
{
    if (HostMessageEvent::messageOf(event) == WM_USER_CLOSED) {
        emit formClosed();
        return true;
    }
    return QWidget::event(event);
}

void HostTabPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The module's form sizes its content panel when told.
    for (QObject *child : children()) {
        if (auto *form = qobject_cast<QWidget *>(child)) {
            HostMessageEvent resize(WM_USER_RESIZE, height(), width());
            QCoreApplication::sendEvent(form, &resize);
        }
    }
}

HostMainWindow::HostMainWindow(ModuleLoader &module, HalvaneMIS_TLB::ICoorDisp *service, QString operatorCode)
    : HostMainWindow(nullptr, module, service, std::move(operatorCode))
{
}

HostMainWindow::HostMainWindow(HostSession &session, QString operatorCode)
    : HostMainWindow(&session, session.module(), session.service(), std::move(operatorCode))
{
}

HostMainWindow::HostMainWindow(HostSession *session, ModuleLoader &module, HalvaneMIS_TLB::ICoorDisp *service,
                               QString operatorCode)
    : m_session(session), m_module(&module), m_service(service), m_operatorCode(std::move(operatorCode)),
      m_operatorShortString(shortString(m_operatorCode)), m_tabs(new QTabWidget(this))
{
    setWindowIcon(QIcon(QStringLiteral(":/icons/goodsback.svg")));
    resize(1100, 720);
    setCentralWidget(m_tabs);
    m_tabs->setDocumentMode(true);
    buildMenus();
    // There from the start: made at its first message, it would take its
    // height from the forms' area then and shift what the user works in.
    statusBar();
    QToolBar *bar = addToolBar(QStringLiteral("forms"));
    bar->setMovable(false);
    for (const FormCommand &c : kCommands)
        bar->addAction(QString::fromUtf8(c.caption), this, [this, form = c.form] { openForm(form); });
    updateTitle();
}

HalvaneMIS_TLB::ICoorDisp *HostMainWindow::service() const
{
    return m_session ? m_session->service() : m_service;
}

void HostMainWindow::buildMenus()
{
    QMenu *database = menuBar()->addMenu(QStringLiteral("数据库(&D)"));
    QAction *connectAction = database->addAction(QStringLiteral("连接数据库(&C)…"), this, [this] { promptForDatabase(); });
    m_recentMenu = database->addMenu(QStringLiteral("最近的连接(&R)"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &HostMainWindow::fillRecentMenu);
    QAction *demoAction = database->addAction(QStringLiteral("演示数据库(&M)"), this, &HostMainWindow::openDemo);
    // Switching needs a session that owns the service and the module.
    for (QAction *action : {connectAction, m_recentMenu->menuAction(), demoAction})
        action->setEnabled(m_session != nullptr);
    database->addSeparator();
    database->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);
    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->addAction(QStringLiteral("关于(&A)"), this, &HostMainWindow::showAbout);
}

void HostMainWindow::fillRecentMenu()
{
    m_recentMenu->clear();
    // The open database heads the list, ticked, also when it was opened
    // from the command line or as the first start's demo and so is not
    // remembered yet.
    const QString current = m_session ? m_session->storableUrl() : QString();
    QStringList recent = ConnectionSettings().recent();
    if (!current.isEmpty()) {
        recent.removeAll(current);
        recent.prepend(current);
    }
    for (const QString &url : recent) {
        QAction *action = m_recentMenu->addAction(ConnectionDisplayName(url), this, [this, url, current] {
            if (url != current)
                openRecent(url);
        });
        action->setCheckable(url == current);
        action->setChecked(url == current);
    }
    if (recent.isEmpty())
        m_recentMenu->addAction(QStringLiteral("（无）"))->setEnabled(false);
}

HostTabPage *HostMainWindow::openForm(ModuleForm form)
{
    const ModuleEntryPoint entry = m_module->entryPoint(form);
    if (!entry || !service()) {
        statusBar()->showMessage(QStringLiteral("没有打开的数据库：请用“数据库”菜单连接。"));
        return nullptr;
    }
    auto *page = new HostTabPage;
    const int index = m_tabs->addTab(page, QString::fromUtf8(kCommands[int(form)].caption));
    m_tabs->setCurrentIndex(index);
    connect(page, &HostTabPage::formClosed, this, &HostMainWindow::removeClosedPages);
    entry(reinterpret_cast<std::intptr_t>(this), page, reinterpret_cast<const unsigned char *>(m_operatorShortString.constData()),
          page, service());
    return page;
}

void HostMainWindow::removeClosedPages()
{
    // The module tells the host control of its latest call, whichever form
    // closes; so look at every page once the closing form has gone from view.
    QTimer::singleShot(0, this, [this] {
        for (int i = m_tabs->count() - 1; i >= 0; --i) {
            QWidget *page = m_tabs->widget(i);
            if (!formOf(page)) {
                m_tabs->removeTab(i);
                page->deleteLater();
            }
        }
    });
}

bool HostMainWindow::closeAllForms()
{
    for (int i = m_tabs->count() - 1; i >= 0; --i) {
        QWidget *page = m_tabs->widget(i);
        if (QWidget *form = formOf(page)) {
            m_tabs->setCurrentIndex(i);
            // The form's own exit command asks about rows typed but not saved.
            auto *exit = form->findChild<QAbstractButton *>(QStringLiteral("btnExit"));
            if (exit && !exit->isEnabled())
                return false; // the form is busy
            if (exit)
                exit->click();
            else
                form->close();
            if (formOf(page))
                return false;
        }
        // Gone now, with the form in it, while the module's code is still loaded.
        m_tabs->removeTab(i);
        delete page;
    }
    return true;
}

bool HostMainWindow::switchDatabase(const DataServiceOptions &options, bool remember, QString *error)
{
    error->clear();
    if (!m_session) {
        *error = QStringLiteral("this window cannot change its database");
        return false;
    }
    if (!closeAllForms()) {
        statusBar()->showMessage(QStringLiteral("仍有窗口未关闭，没有切换数据库。"), 5000);
        return false;
    }
    // Whatever the module left to delete goes before its code is unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    if (!m_session->open(options, error))
        return false;
    m_module = &m_session->module();
    m_service = m_session->service();
    if (const std::optional<HostOperator> &signedIn = m_session->signedIn()) {
        m_operatorCode = signedIn->code;
        m_operatorShortString = shortString(m_operatorCode);
    }
    if (remember)
        ConnectionSettings().remember(m_session->storableUrl());
    updateTitle();
    statusBar()->showMessage(QStringLiteral("已连接 %1").arg(databaseName()), 5000);
    return true;
}

ConnectionDialog *HostMainWindow::createConnectionDialog()
{
    auto *dialog = new ConnectionDialog(ConnectionSettings().recent(), m_operatorCode, this);
    if (m_session && !m_session->options().databaseUrl.isEmpty())
        dialog->setUrl(StorableDatabaseUrl(m_session->options().databaseUrl));
    return dialog;
}

void HostMainWindow::promptForDatabase(const QString &url, const QString &message)
{
    std::unique_ptr<ConnectionDialog> dialog(createConnectionDialog());
    if (!url.isEmpty())
        dialog->setUrl(url);
    dialog->setMessage(message);
    while (dialog->exec() == QDialog::Accepted) {
        QString error;
        const DataServiceOptions options = OptionsForChoice(m_session->options(), dialog->choice());
        if (switchDatabase(options, true, &error) || error.isEmpty())
            return;
        dialog->setMessage(QStringLiteral("无法打开：%1").arg(error));
    }
}

void HostMainWindow::openRecent(const QString &url)
{
    ConnectionChoice choice;
    choice.url = url;
    QString error;
    if (switchDatabase(OptionsForChoice(m_session->options(), choice), true, &error) || error.isEmpty())
        return;
    // A password is never remembered: ask for it (and anything else amiss) in the dialog.
    promptForDatabase(url, QStringLiteral("无法打开：%1").arg(error));
}

void HostMainWindow::openDemo()
{
    DataServiceOptions options = m_session->options();
    options.databaseUrl.clear();
    options.dialect.clear();
    options.demo = true;
    options.requireInitialised = false;
    options.initialise.reset();
    QString error;
    if (!switchDatabase(options, true, &error) && !error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("演示数据库"), error);
}

QString HostMainWindow::databaseName() const
{
    if (m_session)
        return m_session->displayName();
    if (const auto *sql = dynamic_cast<const SqlDataService *>(m_service))
        return ConnectionDisplayName(sql->displayName());
    return QString();
}

QString HostMainWindow::operatorName() const
{
    // Read as the forms read it: the data service's operator information.
    try {
        const DataServiceClient client(service());
        ClientDataSet table;
        if (client.isAssigned() && client.GetOperatorInfo(1, m_operatorCode, table))
            return table.asString(1, QStringLiteral("f_zymc")).trimmed();
    } catch (const std::exception &) {
    }
    return QString();
}

QString HostMainWindow::titleText() const
{
    QString operatorText = QStringLiteral("操作员 ") + m_operatorCode;
    if (!m_operatorName.isEmpty())
        operatorText += QLatin1Char(' ') + m_operatorName;
    QStringList parts{QStringLiteral("GoodsBack 退货设置")};
    const QString database = databaseName();
    if (!database.isEmpty())
        parts << database;
    parts << operatorText;
    if (m_session && m_session->signedIn() && m_session->signedIn()->demo)
        parts << QStringLiteral("演示数据库（无需密码）");
    return parts.join(QStringLiteral(" — "));
}

void HostMainWindow::updateTitle()
{
    m_operatorName = operatorName();
    setWindowTitle(titleText());
}

QMessageBox *HostMainWindow::createAboutBox()
{
    const EngineInfo engine = DescribeServiceEngine(service());
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("关于 GoodsBack"), QString(), QMessageBox::Ok, this);
    box->setIconPixmap(QIcon(QStringLiteral(":/icons/goodsback.svg")).pixmap(64, 64));
    box->setTextFormat(Qt::RichText);
    const QString rows = aboutRow(QStringLiteral("版本"), QStringLiteral(GOODSBACK_VERSION))
                         + aboutRow(QStringLiteral("Qt"), QString::fromLatin1(qVersion()))
                         + aboutRow(QStringLiteral("数据库"), databaseName())
                         + aboutRow(QStringLiteral("驱动"), engine.driver.isEmpty() ? QStringLiteral("—") : engine.driver)
                         + aboutRow(QStringLiteral("引擎"), (engine.engine + QLatin1Char(' ') + engine.version).trimmed());
    box->setText(QStringLiteral("<h3>GoodsBack 退货设置</h3><p>配送中心退货设置的录入、查询与浏览。</p>")
                 + QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">") + rows + QStringLiteral("</table>"));
    return box;
}

void HostMainWindow::showAbout()
{
    std::unique_ptr<QMessageBox> box(createAboutBox());
    box->exec();
}

void HostMainWindow::closeEvent(QCloseEvent *event)
{
    // Leaving the program asks about unsaved rows as closing a form does.
    if (closeAllForms())
        event->accept();
    else
        event->ignore();
}

bool HostMainWindow::event(QEvent *event)
{
    if (HostMessageEvent::messageOf(event) == WM_USER_BUSY) {
        // Busy until the module's query returns and events flow again.
        if (!QApplication::overrideCursor())
            QApplication::setOverrideCursor(Qt::WaitCursor);
        statusBar()->showMessage(QStringLiteral("正在查询..."));
        QTimer::singleShot(0, this, [this] {
            QApplication::restoreOverrideCursor();
            statusBar()->clearMessage();
        });
        return true;
    }
    return QMainWindow::event(event);
}
