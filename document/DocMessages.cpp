/*
 * Shows the document's error messages in an exclamation message box with one OK button, taking the
 * texts from the engine's text builders. The two that return bool show nothing, and return false,
 * when the refusal text is empty or no fallback message is waiting.
 */
#include "document/DocMessages.h"

#include "params/FeatureFiles.h"
#include "platform/core/MessageBox.h"

#include <optional>

namespace velmo {

void ReportFileWriteFailure(const std::string& path)
{
    ShowMessage(FileWriteFailureText(path), MB_OK | MB_ICONEXCLAMATION);
}

void ReportFileReadFailure(const std::string& path)
{
    ShowMessage(FileReadFailureText(path), MB_OK | MB_ICONEXCLAMATION);
}

bool ReportProfileRefusal(ProfileStatus status, const std::string& path)
{
    const std::string text = ProfileRefusalText(status, path);
    if (text.empty())
        return false;
    ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool ReportColorFallback(ColorManager& colors)
{
    const std::optional<std::string> text = colors.TakeFallbackMessage();
    if (!text)
        return false;
    ShowMessage(*text, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

} // namespace velmo
