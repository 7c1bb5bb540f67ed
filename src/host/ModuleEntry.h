// The signature of the module's three exported entry points, for hosts.
#pragma once

#include "dataservice/HalvaneMIS_TLB.h"

#include <cstdint>

class QWidget;

using ModuleEntryPoint = void (*)(std::intptr_t hostAppHandle, QWidget *hostControl,
                                  const unsigned char *operatorCode, QWidget *parentControl,
                                  HalvaneMIS_TLB::ICoorDisp *dataService);

inline constexpr const char *kModuleEntryPoints[] = {"GetQuernFormInput", "GetQuernFormBillSearch",
                                                     "GetQuernFormInfoBrower"};
