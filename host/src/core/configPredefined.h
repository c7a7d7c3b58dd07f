/* Variables the host defines itself at the Predefined level: present whatever the store
   holds, below every definition and the environment. */
#pragma once
#include <set>
#include <string>
#include "mdlTypes.h"

namespace hostConfig {

/* The predefined value of the name, if it has one. */
bool predefinedValue(const MSWChar* name, std::wstring* value);
/* Adds the predefined names to the set. */
void addPredefinedNames(std::set<std::wstring>& names);

} // namespace hostConfig
