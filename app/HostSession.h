// What the host runs on: the data service and the module. Switching the
// database opens the new service first; only when that succeeds is the old
// one released. The module stays loaded: Qt keeps texts of the module in
// process-wide caches (fonts), which must not outlive its memory. It holds
// the old service until the next form is opened on the new one.
#pragma once

#include "ModuleLoader.h"
#include "service/DataServiceFactory.h"

#include <QString>

#include <functional>
#include <optional>

// The operator the host works as on the open database.
struct HostOperator {
    QString code;
    bool demo = false; // signed in without a password: a demo database
};

class HostSession {
public:
    // `modulePath`: the module library (ModuleLoader::defaultPath()).
    explicit HostSession(QString modulePath = ModuleLoader::defaultPath());
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    // Opens the service `options` describe and loads the module on it. On
    // failure nothing changes and *error says why. The module's forms must
    // all be closed (the window sees to that).
    bool open(const DataServiceOptions &options, QString *error);

    // Asked before a newly opened service replaces the current one: the
    // operator who signed in on it, or none (the new service is closed again
    // and nothing changes; *error empty when the user cancelled).
    using SignIn = std::function<std::optional<HostOperator>(HalvaneMIS_TLB::ICoorDisp *service, QString *error)>;
    void setSignIn(SignIn signIn) { m_signIn = std::move(signIn); }
    // Who signed in on the open database; none without a sign-in.
    const std::optional<HostOperator> &signedIn() const { return m_operator; }

    bool isOpen() const { return m_service != nullptr; }
    HalvaneMIS_TLB::ICoorDisp *service() const { return m_service; }
    ModuleLoader &module() { return m_module; }
    // The options the current service was opened with (its URL may carry a password).
    const DataServiceOptions &options() const { return m_options; }
    // The current database as the host shows it, never with a password.
    QString displayName() const;
    // The open database's URL as the recent connections keep it (the demo's
    // file for the demo database); empty when none is open.
    QString storableUrl() const;

private:
    void releaseService();

    QString m_modulePath;
    ModuleLoader m_module;
    HalvaneMIS_TLB::ICoorDisp *m_service = nullptr;
    DataServiceOptions m_options;
    SignIn m_signIn;
    std::optional<HostOperator> m_operator;
};
