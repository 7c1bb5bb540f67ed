#include "module/EntryPoints.h"

#include "entry/UnitGBackSetInput.h"
#include "host/HostContext.h"
#include "host/UnitBaseForm.h"
#include "queries/UnitGBackSetSearch.h"
#include "queries/UnitGBacksetInfo.h"

#include <array>
#include <cstring>

namespace {

// Records the call in the module-wide context: the host's windows, the
// operator and a counted reference on the data service. The owner of the
// module's dialogs becomes the host's main window when the handle names one.
void storeHostContext(std::intptr_t hostAppHandle, QWidget *hostControl, const QString &operatorCode,
                      HalvaneMIS_TLB::ICoorDisp *dataService)
{
    HostContext &context = hostContext();
    context.HostAppHandle = hostAppHandle;
    context.HostControl = hostControl;
    context.DataService = DispatchRef<HalvaneMIS_TLB::ICoorDisp>(dataService);
    context.OperatorCode = operatorCode;
    context.OwnerWindow = windowOfHandle(hostAppHandle);
    context.Endpoints->mainWindow = context.OwnerWindow;
    context.Endpoints->control = hostControl;
}

// Makes the form a child of the parent control and gives PanelMain the
// control's height, then its width.
void embedInParent(TFrmBase *form, QWidget *parentControl)
{
    if (!parentControl)
        return;
    form->setParent(parentControl);
    form->PanelMain()->resize(form->PanelMain()->width(), parentControl->height());
    form->PanelMain()->resize(parentControl->width(), form->PanelMain()->height());
    form->setGeometry(parentControl->rect());
}

} // namespace

TFrmBase *OpenModuleForm(const FormFactory &createForm, std::intptr_t hostAppHandle, QWidget *hostControl,
                         const unsigned char *operatorCode, QWidget *parentControl,
                         HalvaneMIS_TLB::ICoorDisp *dataService)
{
    // Copy the short string before anything else can change it.
    std::array<unsigned char, 256> code{};
    if (operatorCode)
        std::memcpy(code.data(), operatorCode, std::size_t(operatorCode[0]) + 1);
    // Hold the service for the length of the call, whatever the form does.
    const DispatchRef<HalvaneMIS_TLB::ICoorDisp> holdDuringCall(dataService);

    storeHostContext(hostAppHandle, hostControl, operatorCodeFromShortString(code.data()), dataService);
    TFrmBase *form = createForm(SessionFromContext(hostContext()), parentControl);
    embedInParent(form, parentControl);
    form->show();
    return form;
}

TFrmBase *CreateInputForm(const ModuleSession &session, QWidget *owner)
{
    return new TFrmGBackSetInput(session, owner);
}

TFrmBase *CreateBillSearchForm(const ModuleSession &session, QWidget *owner)
{
    return new TFrmGBackSetBillSearch(session, owner);
}

TFrmBase *CreateInfoForm(const ModuleSession &session, QWidget *owner)
{
    return new TFrmGBackSetInfo(session, owner);
}
