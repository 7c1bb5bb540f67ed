/*
 * Implements the lookup service as a shell around LookupEngine. The engine decides what to query
 * and when, and calls back through the LookupView methods here to place, fill, show and hide one
 * lazily created PopupList and to move the focus. Each public lookup first stores the panel,
 * position, colour and focus targets, then hands off to the engine; setupList reads those stored
 * values later. Key, Enter, double-click, Esc and focus-loss signals from the list go back to the
 * engine, and lookupFinished, which WaitForLookup waits on, is emitted when the list is hidden or
 * destroyed.
 */
#include "lookup/UnitQuernClass.h"

#include "ui/MessageBoxes.h"
#include "lookup/PopupList.h"

#include <QEventLoop>
#include <QPalette>

TQuernClass::TQuernClass(HalvaneMIS_TLB::ICoorDisp *dataService, QWidget *ownerWindow, MessageSink messages)
    : m_owner(ownerWindow), m_messages(std::move(messages))
{
    // The list is created before m_engine exists; this is fine because its connected lambdas only
    // dereference m_engine when a signal fires later.
    ensureList();
    DataServiceClient client(dataService);
    // A failure here is reported through message(), so a custom sink already stored by the
    // initializer list receives the warning.
    const QString databaseType = client.GetDatabaseType(
        [this](const QString &text) { message(QMessageBox::Warning, QStringLiteral("警告"), text); });
    // The engine keeps this object as its view; the private LookupView base can only be reached by
    // this cast inside the class.
    m_engine = std::make_unique<LookupEngine>(std::move(client), databaseType, static_cast<LookupView &>(*this));
}

TQuernClass::~TQuernClass()
{
    if (m_list) {
        // Disconnecting first stops the list's destroyed signal from emitting lookupFinished into
        // an object that is already being torn down. The QPointer is null if the panel has already
        // deleted the list.
        disconnect(m_list, nullptr, this, nullptr);
        delete m_list.data();
    }
}

QWidget *TQuernClass::OwnerWindow() const
{
    return m_owner.data();
}

bool TQuernClass::LoadSessionParams(SessionParams &params, const SessionParamSet &which, QString &errorText)
{
    return ::LoadSessionParams(m_engine->client(), m_engine->databaseType(), m_engine->resultSet(), params, which,
                               errorText);
}

SessionOutcome TQuernClass::LoadSession(SessionLoader loader, SessionParams &params)
{
    return loader(m_engine->client(), m_engine->databaseType(), m_engine->resultSet(), params);
}

void TQuernClass::beginLookup(QWidget *hostPanel, int left, int top, const QColor &colour, QWidget *cancelTarget,
                              QWidget *acceptTarget)
{
    m_panel = hostPanel;
    m_wanted = QPoint(left, top);
    m_colour = colour;
    m_cancelTarget = cancelTarget;
    m_acceptTarget = acceptTarget;
}

LookupOutcome TQuernClass::LookupDepartment(int kind, QWidget *hostPanel, int left, int top, const QColor &colour,
                                            DepartmentChoice &result, const QString &searchText,
                                            QWidget *cancelTarget, QWidget *acceptTarget, const QString &controlFlag)
{
    // This must come before the engine call, because the engine may call setupList at once, and
    // setupList reads the panel, position and colour stored here.
    beginLookup(hostPanel, left, top, colour, cancelTarget, acceptTarget);
    return m_engine->startDepartment(kind, result, searchText, controlFlag);
}

LookupOutcome TQuernClass::LookupDepartmentClass(int kind, QWidget *hostPanel, int left, int top,
                                                 const QColor &colour, DepartmentClassChoice &result,
                                                 const QString &searchText, QWidget *cancelTarget,
                                                 QWidget *acceptTarget)
{
    beginLookup(hostPanel, left, top, colour, cancelTarget, acceptTarget);
    return m_engine->startDepartmentClass(kind, result, searchText);
}

LookupOutcome TQuernClass::LookupGoods(int kind, QWidget *hostPanel, int left, int top, const QColor &colour,
                                       GoodsChoice &result, const QString &searchText, QWidget *cancelTarget,
                                       QWidget *acceptTarget)
{
    beginLookup(hostPanel, left, top, colour, cancelTarget, acceptTarget);
    return m_engine->startGoods(kind, result, searchText);
}

bool TQuernClass::IsListShowing() const
{
    return isListShown();
}

PopupList *TQuernClass::ensureList()
{
    if (m_list)
        return m_list;
    // Parentless until a lookup puts it into its panel; deleted by ~TQuernClass.
    m_list = new PopupList(nullptr);
    // Connections made with this as the context are dropped when the service is destroyed, so the
    // lambdas never outlive m_engine.
    connect(m_list, &PopupList::keyPressed, this, [this] { m_engine->keyPressed(); });
    connect(m_list, &PopupList::enterPressed, this, &TQuernClass::onEnter);
    connect(m_list, &PopupList::rowDoubleClicked, this, &TQuernClass::onEnter);
    connect(m_list, &PopupList::escapePressed, this, [this] { m_engine->escape(); });
    connect(m_list, &PopupList::focusLost, this, [this] { m_engine->focusLost(); });
    // The panel took the list with it: any wait for it is over.
    connect(m_list, &QObject::destroyed, this, &TQuernClass::lookupFinished);
    return m_list;
}

void TQuernClass::onEnter()
{
    // If the list is gone, the engine gets nullopt, the same value it gets for Enter with no row
    // selected.
    m_engine->enter(m_list ? m_list->selectedRow() : std::nullopt);
}

void TQuernClass::message(QMessageBox::Icon icon, const QString &caption, const QString &text) const
{
    // When a custom sink is set, it replaces the message box entirely.
    if (m_messages) {
        m_messages(icon, caption, text);
        return;
    }
    ShowMessageBox(OwnerWindow(), icon, caption, text);
}

void TQuernClass::setupList(const ListLayout &layout)
{
    PopupList *list = ensureList();
    // The caller's panel; without one the owner window, never a window of its own.
    QWidget *host = m_panel ? m_panel.data() : (list->parentWidget() ? list->parentWidget() : OwnerWindow());
    // setParent is skipped when the list is already in the host.
    if (host && list->parentWidget() != host)
        list->setParent(host);
    list->hide(); // until rows are shown
    list->setColumns(layout);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, m_colour);
    list->setPalette(palette);
    if (QWidget *panel = list->parentWidget()) {
        const QRect client = panel->contentsRect();
        // The panel size passed on is the far edge of its contents area. For example, contentsRect
        // (2,2) 100×50 has right 101 and bottom 51, which gives 102×52.
        list->move(PlaceInside(m_wanted, list->size(), QSize(client.right() + 1, client.bottom() + 1)));
    } else {
        // Without any parent the list is a top-level widget, so the wanted point is taken as a
        // screen position.
        list->move(m_wanted);
    }
}

void TQuernClass::showRows(const QList<QStringList> &rows)
{
    PopupList *list = ensureList();
    list->setRows(rows);
    list->show();
    list->raise();
    // The list takes the focus so that its key signals, and its focus loss, reach the engine.
    list->setFocus(Qt::OtherFocusReason);
}

void TQuernClass::hideList()
{
    // Hiding an already hidden list emits nothing, so each shown list produces at most one
    // lookupFinished from here.
    if (!isListShown())
        return;
    m_list->hide();
    emit lookupFinished();
}

bool TQuernClass::isListShown() const
{
    return m_list && !m_list->isHidden();
}

void TQuernClass::focusAcceptTarget()
{
    if (m_acceptTarget)
        m_acceptTarget->setFocus(Qt::OtherFocusReason);
}

void TQuernClass::focusCancelTarget()
{
    if (m_cancelTarget)
        m_cancelTarget->setFocus(Qt::OtherFocusReason);
}

void TQuernClass::showError(const QString &text)
{
    message(QMessageBox::Critical, QStringLiteral("错误"), text);
}

void WaitForLookup(TQuernClass &quern)
{
    // A lookup that completed or found nothing never shows the list and so never emits
    // lookupFinished; waiting on it would block forever.
    if (!quern.IsListShowing())
        return;
    QEventLoop loop;
    QObject::connect(&quern, &TQuernClass::lookupFinished, &loop, &QEventLoop::quit);
    // The loop also ends if the service is destroyed while waiting; lookupFinished is emitted as
    // well when the list is destroyed along with its panel.
    QObject::connect(&quern, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}
