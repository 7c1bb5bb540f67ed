// The module's exported entry points. Each creates one form, embeds it in the
// host's parent control and shows it; nothing else of the module is exported.
#include "module/EntryPoints.h"

#define GOODSBACK_EXPORT extern "C" __attribute__((visibility("default")))

using HalvaneMIS_TLB::ICoorDisp;

GOODSBACK_EXPORT void GetQuernFormInput(std::intptr_t hostAppHandle, QWidget *hostControl,
                                        const unsigned char *operatorCode, QWidget *parentControl,
                                        ICoorDisp *dataService)
{
    OpenModuleForm(CreateInputForm, hostAppHandle, hostControl, operatorCode, parentControl, dataService);
}

GOODSBACK_EXPORT void GetQuernFormBillSearch(std::intptr_t hostAppHandle, QWidget *hostControl,
                                             const unsigned char *operatorCode, QWidget *parentControl,
                                             ICoorDisp *dataService)
{
    OpenModuleForm(CreateBillSearchForm, hostAppHandle, hostControl, operatorCode, parentControl, dataService);
}

GOODSBACK_EXPORT void GetQuernFormInfoBrower(std::intptr_t hostAppHandle, QWidget *hostControl,
                                             const unsigned char *operatorCode, QWidget *parentControl,
                                             ICoorDisp *dataService)
{
    OpenModuleForm(CreateInfoForm, hostAppHandle, hostControl, operatorCode, parentControl, dataService);
}

// Unloading the library destroys the module-wide HostContext, which releases
// the data service and the operator code.
