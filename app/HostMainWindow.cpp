#include "HostMainWindow.h"

#include "host/HostMessage.h"

#include <QApplication>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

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
    : m_module(module), m_service(service), m_operatorShortString(shortString(operatorCode)),
      m_tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("GoodsBack — 配送退货设置"));
    resize(1100, 720);
    setCentralWidget(m_tabs);
    m_tabs->setDocumentMode(true);
    QToolBar *bar = addToolBar(QStringLiteral("forms"));
    bar->setMovable(false);
    for (const FormCommand &c : kCommands)
        bar->addAction(QString::fromUtf8(c.caption), this, [this, form = c.form] { openForm(form); });
    statusBar()->showMessage(QStringLiteral("操作员: %1").arg(operatorCode));
}

HostTabPage *HostMainWindow::openForm(ModuleForm form)
{
    auto *page = new HostTabPage;
    const int index = m_tabs->addTab(page, QString::fromUtf8(kCommands[int(form)].caption));
    m_tabs->setCurrentIndex(index);
    connect(page, &HostTabPage::formClosed, this, &HostMainWindow::removeClosedPages);
    m_module.entryPoint(form)(reinterpret_cast<std::intptr_t>(this), page,
                              reinterpret_cast<const unsigned char *>(m_operatorShortString.constData()), page,
                              m_service);
    return page;
}

void HostMainWindow::removeClosedPages()
{
    // The module tells the host control of its latest call, whichever form
    // closes; so look at every page once the closing form has gone from view.
    QTimer::singleShot(0, this, [this] {
        for (int i = m_tabs->count() - 1; i >= 0; --i) {
            QWidget *page = m_tabs->widget(i);
            const auto children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            const bool formShowing = std::any_of(children.cbegin(), children.cend(),
                                                 [](const QWidget *w) { return w->isVisibleTo(w->parentWidget()); });
            if (!formShowing) {
                m_tabs->removeTab(i);
                page->deleteLater();
            }
        }
    });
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
