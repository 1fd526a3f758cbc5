// The full-text index commands of the open book: plain-text copies for web pages and
// Word documents, and clearing them. Every command does nothing (and returns 0) with
// an empty catalogue, and is refused in read-only and browse mode. A change marks the
// book changed; it is saved with the book.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "app/workbench.h"
#include "base/status.h"
#include "import/office_text.h"

namespace mz {

inline constexpr std::string_view kWebIndexDoneMessage = "成功生成网页文档搜索索引";
inline constexpr std::string_view kWordIndexDoneMessage = "成功生成Word文档搜索索引";
inline constexpr std::string_view kWordIndexAlreadyMessage = "word文档已经生成过搜索索引";
inline constexpr std::string_view kClearIndexQuestion = "是否清空搜索索引??";
inline constexpr std::string_view kIndexReadOnlyMessage = "只读或浏览模式下不能生成或清空搜索索引";

// Told now and then, on the calling thread, how many of the documents to index are
// done and how many there are; false stops the command. A stopped command keeps the
// copies made so far (the book is marked changed when there are any) and answers
// IsCancelled().
using IndexProgress = std::function<bool(size_t done, size_t total)>;

// Gives every web page entry (with more than 10 bytes of content) that has no copy
// one: the visible text of its page. A page whose text cannot be read keeps no copy
// and is tried again next time. Returns the number of pages given a copy.
Result<size_t> MakeWebPageIndex(Workbench& workbench, const IndexProgress& progress = {});

// The number of Word documents one run of the office converter reads: runs are the
// points where the Word index can be stopped.
inline constexpr size_t kWordIndexBatch = 4;

// The same for Word entries (both kinds) in the whole catalogue, or in `under` and its
// descendants when it is valid, their text extracted by the office converter, up to
// kWordIndexBatch documents a run. The converter runs on a thread of its own while
// `progress` is told, so the caller's window stays alive; a stop takes effect when the
// running batch ends. Returns the number given a copy.
Result<size_t> MakeWordIndex(Workbench& workbench, NodeHandle under,
                             const OfficeConverter& converter, const IndexProgress& progress = {});

// The same for the given entries (others than Word and WPS documents, links and
// entries with a copy are passed over), as an import does for the documents it
// stored; `progress` as for MakeWordIndex. Fails as a whole only when the converter
// cannot run.
Result<size_t> MakeOfficeTextCopies(Workbench& workbench, std::span<const NodeHandle> nodes,
                                    const OfficeConverter& converter,
                                    const IndexProgress& progress = {});

// Removes the copies of web pages and Word documents (rich-text copies stay). With
// `ask`, kClearIndexQuestion is asked first (OK and Cancel; Cancel: IsCancelled()).
// Returns the number of entries cleared.
Result<size_t> ClearSearchIndex(Workbench& workbench, bool ask);

}  // namespace mz
