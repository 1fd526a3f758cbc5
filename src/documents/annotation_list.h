// The book's annotation list: named notes that rich text and pages link to.
//
// Stored as one GBK text, a record per annotation:
//   ".." + name + "\n" + content + "\n" + "....\n"
// Names compare without regard to ASCII letter case (link addresses are lower-cased
// before they are looked up). A name holds no line break; a content holds no line that
// is exactly "...." (it would end the record early).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace mz {

struct Annotation {
  std::string name;     // GBK
  std::string content;  // GBK; may hold line breaks
  friend bool operator==(const Annotation&, const Annotation&) = default;
};

// The records of a stored list, in order. A "\r" before a line feed is dropped; a
// record cut short by the end of the text keeps what it has.
std::vector<Annotation> ParseAnnotationList(std::string_view list);

std::string FormatAnnotationList(const std::vector<Annotation>& annotations);

// The content of the first annotation called `name`; none when there is none.
std::optional<std::string> FindAnnotation(std::string_view list, std::string_view name);

// The list with the annotation `name` set to `content`: a record of that name is
// removed and the new record appended. Refused (InvalidArgument, list unchanged) when
// name or content is empty after trimming, the name holds a line break, or the content
// holds a line "....".
Result<std::string> WithAnnotation(std::string_view list, std::string_view name,
                                   std::string_view content);

// The list without the annotations called `name`; none when there was none.
std::optional<std::string> WithoutAnnotation(std::string_view list, std::string_view name);

}  // namespace mz
