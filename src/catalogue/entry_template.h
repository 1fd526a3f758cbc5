// The entry template: a file in the working root from which every new entry takes its
// document while it exists.
//
// It is named "mlmodefile" plus the template's extension, one of ".txt", ".htm",
// ".doc" and ".xls" (looked up in that order). The working root is shared by all
// instances of one user, so a template chosen in one window serves them all.
#pragma once

#include <filesystem>
#include <optional>

#include "base/status.h"

namespace mz {

// The template file in `working_root`, when there is one.
std::optional<std::filesystem::path> FindEntryTemplate(const std::filesystem::path& working_root);

// Makes `chosen` the template: the old template is removed and the file copied in
// under the template name. A file of another extension (letter case ignored) is
// refused and the old template kept.
Status SetEntryTemplate(const std::filesystem::path& working_root,
                        const std::filesystem::path& chosen);

// Removes the template, if any.
Status RemoveEntryTemplate(const std::filesystem::path& working_root);

}  // namespace mz
