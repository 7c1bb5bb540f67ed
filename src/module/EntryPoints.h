// The steps every exported entry point takes: store the host context, turn it
// into the new form's session, create the form, embed it in the parent
// control, size PanelMain and show it.
#pragma once

#include "dataservice/HalvaneMIS_TLB.h"
#include "host/ModuleSession.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class TFrmBase;

using FormFactory = std::function<TFrmBase *(const ModuleSession &session, QWidget *owner)>;

// Returns the new form (owned by `parentControl`). Errors raised while the
// form is created propagate to the caller; the temporary reference on the
// data service is released in every case.
TFrmBase *OpenModuleForm(const FormFactory &createForm, std::intptr_t hostAppHandle, QWidget *hostControl,
                         const unsigned char *operatorCode, QWidget *parentControl,
                         HalvaneMIS_TLB::ICoorDisp *dataService);

// The three forms of the module.
TFrmBase *CreateInputForm(const ModuleSession &session, QWidget *owner);
TFrmBase *CreateBillSearchForm(const ModuleSession &session, QWidget *owner);
TFrmBase *CreateInfoForm(const ModuleSession &session, QWidget *owner);
