/*
 * Keeps at most one entry template in the working root, under the fixed stem plus one of four
 * extensions. FindEntryTemplate probes the four names in array order and returns the first regular
 * file. SetEntryTemplate checks the chosen file's extension, ignoring letter case, and checks that
 * the file exists. It then copies the file to a ".new" staging name, removes all four template
 * names, and renames the staging file into place. Filesystem errors on the probes are read as "not
 * there".
 */
#include "catalogue/entry_template.h"

#include <array>
#include <string_view>
#include <system_error>

#include "base/ascii.h"
#include "catalogue/messages.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemplateStem = "mlmodefile";
// The order decides which file FindEntryTemplate returns when more than one name exists.
constexpr std::array<std::string_view, 4> kTemplateExtensions = {".txt", ".htm", ".doc", ".xls"};

fs::path TemplatePath(const fs::path& working_root, std::string_view extension) {
  return working_root / (std::string(kTemplateStem) + std::string(extension));
}

}  // namespace

std::optional<fs::path> FindEntryTemplate(const fs::path& working_root) {
  for (std::string_view extension : kTemplateExtensions) {
    const fs::path path = TemplatePath(working_root, extension);
    std::error_code error;
    // The error_code overload returns false on failure instead of throwing, so a path that cannot
    // be checked counts as absent.
    if (fs::is_regular_file(path, error)) {
      return path;
    }
  }
  return std::nullopt;
}

Status SetEntryTemplate(const fs::path& working_root, const fs::path& chosen) {
  // The lower-cased extension also names the target, so "Notes.TXT" becomes "mlmodefile.txt".
  const std::string extension = AsciiLower(chosen.extension().string());
  bool known = false;
  for (std::string_view allowed : kTemplateExtensions) {
    known = known || extension == allowed;
  }
  if (!known) {
    return Status::InvalidArgument(TemplateKindMessage(chosen.string()));
  }
  std::error_code error;
  if (!fs::is_regular_file(chosen, error)) {
    return Status::NotFound(TemplateMissingMessage(chosen.string()));
  }
  // Copied beside the target first, so that a failed copy leaves the old template.
  const fs::path target = TemplatePath(working_root, extension);
  fs::path staging = target;
  // The staging name, such as "mlmodefile.doc.new", is none of the four template names, so the
  // removal below leaves it alone.
  staging += ".new";
  if (!fs::copy_file(chosen, staging, fs::copy_options::overwrite_existing, error)) {
    fs::remove(staging, error);
    return Status::IoError(TemplateCopyFailedMessage(chosen.string()));
  }
  // Removing every name, not only the target, keeps a template of another extension from coming
  // earlier in FindEntryTemplate's order.
  if (Status removed = RemoveEntryTemplate(working_root); !removed.ok()) {
    fs::remove(staging, error);
    return removed;
  }
  fs::rename(staging, target, error);
  if (error) {
    fs::remove(staging, error);
    return Status::IoError(TemplateCopyFailedMessage(target.string()));
  }
  return Status::Ok();
}

Status RemoveEntryTemplate(const fs::path& working_root) {
  for (std::string_view extension : kTemplateExtensions) {
    std::error_code error;
    const fs::path path = TemplatePath(working_root, extension);
    // With an error_code, removing a file that does not exist sets no error, so absent names pass.
    fs::remove(path, error);
    if (error) {
      return Status::IoError(TemplateRemoveFailedMessage(path.string()));
    }
  }
  return Status::Ok();
}

}  // namespace mz
