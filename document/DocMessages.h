// The messages the document shows for the errors the engine returns: a side
// file that could not be written or read, a refused colour profile, and the
// fall back to unconverted colours. The layers below the document return
// these texts and show nothing themselves.
#pragma once

#include "develop/colour/ColorManagement.h"

#include <string>

namespace velmo {

void ReportFileWriteFailure(const std::string& path);
void ReportFileReadFailure(const std::string& path);
// Shows ProfileRefusalText when there is one. True when shown.
bool ReportProfileRefusal(ProfileStatus status, const std::string& path);
// On the user-interface thread: shows the colour fallback's message once for
// each failed transform build (ColorManager::TakeFallbackMessage). True when
// shown.
bool ReportColorFallback(ColorManager& colors);

} // namespace velmo
