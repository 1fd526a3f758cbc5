/*
 * Reads, looks up and edits the annotation list text. ParseAnnotationList runs as a two-state
 * scan: outside a record it waits for a line starting "..", and inside it gathers lines until a
 * "...." line. FindAnnotation, WithAnnotation and WithoutAnnotation all parse the whole list,
 * match names after trimming and GBK case folding, and, when editing, write the list back through
 * FormatAnnotationList. Every edit therefore rebuilds the whole text, and lines outside records
 * are dropped.
 */
#include "documents/annotation_list.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/gbk.h"
#include "base/text_lines.h"

namespace mz {
namespace {

constexpr std::string_view kRecordEnd = "....";

bool SameName(std::string_view a, std::string_view b) {
  return gbk::EqualsIgnoreCase(TrimBlanks(a), TrimBlanks(b));
}

}  // namespace

std::vector<Annotation> ParseAnnotationList(std::string_view list) {
  std::vector<Annotation> annotations;
  Annotation* open = nullptr;
  bool first_content_line = true;
  for (const std::string_view line : LinesOf(list)) {
    if (open == nullptr) {
      // A bare "...." outside a record is skipped instead of opening a record with the name "..".
      // The name is kept as written, untrimmed.
      if (line.starts_with("..") && line != kRecordEnd) {
        open = &annotations.emplace_back(Annotation{std::string(line.substr(2)), {}});
        first_content_line = true;
      }
      continue;
    }
    if (line == kRecordEnd) {
      open = nullptr;
      continue;
    }
    // Lines are joined with "\n", so the content has no trailing line break; FormatAnnotationList
    // adds the one before "....".
    if (!first_content_line) {
      open->content += '\n';
    }
    // Inside a record only an exact "...." ends it, so a content line starting ".." is kept as
    // content.
    open->content.append(line);
    first_content_line = false;
  }
  return annotations;
}

std::string FormatAnnotationList(const std::vector<Annotation>& annotations) {
  std::string list;
  for (const Annotation& annotation : annotations) {
    list.append("..").append(annotation.name).append("\n");
    list.append(annotation.content).append("\n");
    list.append(kRecordEnd).append("\n");
  }
  return list;
}

std::optional<std::string> FindAnnotation(std::string_view list, std::string_view name) {
  for (Annotation& annotation : ParseAnnotationList(list)) {
    if (SameName(annotation.name, name)) {
      // Only the first match counts; later records of the same name are never read here.
      return std::move(annotation.content);
    }
  }
  return std::nullopt;
}

Result<std::string> WithAnnotation(std::string_view list, std::string_view name,
                                   std::string_view content) {
  const std::string_view trimmed_name = TrimBlanks(name);
  if (trimmed_name.empty() || TrimBlanks(content).empty()) {
    return Status::InvalidArgument("注释标题和内容都不能为空!");
  }
  if (trimmed_name.find_first_of("\r\n") != std::string_view::npos) {
    return Status::InvalidArgument("注释标题不能分行");
  }
  const std::vector<std::string_view> lines = LinesOf(content);
  if (std::find(lines.begin(), lines.end(), kRecordEnd) != lines.end()) {
    return Status::InvalidArgument("注释内容不能有只写着“....”的一行");
  }
  std::vector<Annotation> annotations = ParseAnnotationList(list);
  // All records of the name go, and the new one is appended at the end, so setting an annotation
  // moves it last.
  std::erase_if(annotations,
                [&](const Annotation& annotation) { return SameName(annotation.name, name); });
  std::string clean_content;
  // The content is rebuilt from its lines joined by "\n", whatever line breaks the input used.
  for (size_t i = 0; i < lines.size(); ++i) {
    clean_content.append(i == 0 ? "" : "\n").append(lines[i]);
  }
  annotations.push_back({std::string(trimmed_name), std::move(clean_content)});
  return FormatAnnotationList(annotations);
}

std::optional<std::string> WithoutAnnotation(std::string_view list, std::string_view name) {
  std::vector<Annotation> annotations = ParseAnnotationList(list);
  // std::erase_if returns the number removed; zero means no record had the name.
  if (std::erase_if(annotations, [&](const Annotation& annotation) {
        return SameName(annotation.name, name);
      }) == 0) {
    return std::nullopt;
  }
  return FormatAnnotationList(annotations);
}

}  // namespace mz
