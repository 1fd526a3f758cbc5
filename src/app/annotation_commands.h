// Changing the book's annotation list (documents/annotation_list.h) through the
// workbench: the text from the user is UTF-8, the list GBK; every change marks the book
// changed. Nothing changes in a read-only or browse-mode book (kReadOnlyCommandMessage).
#pragma once

#include <string_view>

#include "app/workbench.h"

namespace mz {

// Adds the annotation `name`, or replaces the one of that name (any letter case).
// Refused (InvalidArgument) when name or content is empty, or a text cannot be
// written in GBK.
Status SetAnnotation(Workbench& workbench, std::string_view name, std::string_view content);

// Removes the annotation `name`; NotFound when the book has none of that name.
Status RemoveAnnotation(Workbench& workbench, std::string_view name);

}  // namespace mz
