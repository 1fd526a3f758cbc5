/*
 * Applies annotation edits to the workbench's GBK annotation list. Names and contents are
 * converted from UTF-8, and the workbench is marked changed only once the new list is in place.
 */
#include "app/annotation_commands.h"

#include "app/messages.h"
#include "base/gbk.h"
#include "documents/annotation_list.h"

namespace mz {

Status SetAnnotation(Workbench& workbench, std::string_view name, std::string_view content) {
  if (workbench.read_only()) {
    return Status::Refused(std::string(kReadOnlyCommandMessage));
  }
  Result<std::string> gbk_name = gbk::FromUtf8(name);
  Result<std::string> gbk_content = gbk::FromUtf8(content);
  // Both texts are converted before anything changes, so a text GBK cannot hold leaves the list as
  // it was.
  if (!gbk_name.ok() || !gbk_content.ok()) {
    return Status::InvalidArgument(std::string(kAnnotationNotGbkMessage));
  }
  std::string& list = workbench.blocks().annotations;
  Result<std::string> changed = WithAnnotation(list, *gbk_name, *gbk_content);
  if (!changed.ok()) {
    return changed.status();
  }
  list = std::move(*changed);
  workbench.MarkChanged();
  return Status::Ok();
}

Status RemoveAnnotation(Workbench& workbench, std::string_view name) {
  if (workbench.read_only()) {
    return Status::Refused(std::string(kReadOnlyCommandMessage));
  }
  std::string& list = workbench.blocks().annotations;
  // Converted lossily, so a name GBK cannot hold is still looked up. The not-found message shows
  // the name as the user typed it.
  std::optional<std::string> changed = WithoutAnnotation(list, gbk::FromUtf8Lossy(name));
  if (!changed) {
    return Status::NotFound(NoSuchAnnotationMessage(std::string(name)));
  }
  list = std::move(*changed);
  workbench.MarkChanged();
  return Status::Ok();
}

}  // namespace mz
