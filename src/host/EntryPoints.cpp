/*
 * Opens one of the module's forms for a host call. OpenModuleForm copies the operator code, stores
 * the call's values in the shared host context, builds the form through the factory it is given,
 * fits the form into the parent control and shows it. The three Create functions are such
 * factories, one each for the input, bill-search and info forms.
 */
#include "host/EntryPoints.h"

#include "entry/UnitGBackSetInput.h"
#include "host/HostContext.h"
#include "host/UnitBaseForm.h"
#include "queries/UnitGBackSetSearch.h"
#include "queries/UnitGBacksetInfo.h"

#include <array>
#include <cstring>

TFrmBase *OpenModuleForm(const FormFactory &createForm, std::intptr_t hostAppHandle, QWidget *hostControl,
                         const unsigned char *operatorCode, QWidget *parentControl,
                         HalvaneMIS_TLB::ICoorDisp *dataService)
{
    // 1. Copy the short string before anything else can change it.
    std::array<unsigned char, 256> code{};
    // The first byte is the length, so at most 255 bytes plus the length byte are copied, which
    // the 256-byte buffer holds. With a null pointer, the zero-filled buffer reads at step 7 as an
    // empty code.
    if (operatorCode)
        std::memcpy(code.data(), operatorCode, std::size_t(operatorCode[0]) + 1);
    // 2. Hold the service for the length of the call.
    const DispatchRef<HalvaneMIS_TLB::ICoorDisp> holdDuringCall(dataService);

    HostContext &context = hostContext();
    context.HostAppHandle = hostAppHandle;                                           // 3
    context.OwnerWindow = nullptr;                                                   // 4
    context.HostControl = hostControl;                                               // 5
    context.DataService = DispatchRef<HalvaneMIS_TLB::ICoorDisp>(dataService);       // 6
    context.OperatorCode = operatorCodeFromShortString(code.data());                 // 7

    TFrmBase *form = createForm(parentControl);                                      // 8
    if (parentControl) {
        form->setParent(parentControl);                                              // 9
        // Height first, then width, in the same order as TFrmBase's WM_USER_RESIZE handler; the
        // form itself then covers the parent's whole rectangle.
        form->PanelMain()->resize(form->PanelMain()->width(), parentControl->height()); // 10
        form->PanelMain()->resize(parentControl->width(), form->PanelMain()->height());
        form->setGeometry(parentControl->rect());
    }
    form->show();                                                                    // 11
    return form;
}

TFrmBase *CreateInputForm(QWidget *owner)
{
    return new TFrmGBackSetInput(owner);
}

TFrmBase *CreateBillSearchForm(QWidget *owner)
{
    return new TFrmGBackSetBillSearch(owner);
}

TFrmBase *CreateInfoForm(QWidget *owner)
{
    return new TFrmGBackSetInfo(owner);
}
