#include "HostSession.h"

#include "ConnectionSettings.h"

HostSession::HostSession(QString modulePath) : m_modulePath(std::move(modulePath)) {}

HostSession::~HostSession()
{
    // The module first: unloading it releases its reference on the service.
    m_module.unload();
    releaseService();
}

void HostSession::releaseService()
{
    if (m_service)
        m_service->Release();
    m_service = nullptr;
}

bool HostSession::open(const DataServiceOptions &options, QString *error)
{
    HalvaneMIS_TLB::ICoorDisp *next = OpenDataService(options, error);
    if (!next) {
        // Nothing open yet: later choices still take this run's date pin and log.
        if (!m_service)
            m_options = options;
        *error = QStringLiteral("cannot open the data service: %1").arg(*error);
        return false;
    }
    std::optional<HostOperator> admitted;
    if (m_signIn) {
        error->clear();
        admitted = m_signIn(next, error);
        if (!admitted) {
            next->Release();
            return false;
        }
    }
    releaseService();
    m_service = next;
    m_operator = admitted;
    m_options = options;
    if (!m_module.isLoaded() && !m_module.load(m_modulePath, error)) {
        *error = QStringLiteral("cannot load the module: %1").arg(*error);
        return false;
    }
    return true;
}

QString HostSession::displayName() const
{
    if (!m_service)
        return QString();
    if (m_options.databaseUrl.isEmpty())
        return ConnectionDisplayName(QStringLiteral("sqlite:") + DefaultDemoDatabasePath());
    return ConnectionDisplayName(m_options.databaseUrl);
}

QString HostSession::storableUrl() const
{
    if (!m_service)
        return QString();
    if (m_options.databaseUrl.isEmpty())
        return QStringLiteral("sqlite:") + DefaultDemoDatabasePath();
    return StorableDatabaseUrl(m_options.databaseUrl);
}
