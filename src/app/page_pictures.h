// Page pictures: a web page entry (a page with its files folder) takes part in the
// page-flip view through a JPEG picture of the whole rendered page, kept as the entry's
// link data beside the page itself (one compressed block in the link store; link pos,
// length and location 1). A page can also be replaced by its picture for good: the
// entry then becomes a JPEG picture entry.
//
// The commands change only the open book's records and stores, mark the book changed
// when they changed something, and are refused in read-only and browse mode. Pages are
// rendered by a PageRenderer, one at a time, on the calling thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/workbench.h"
#include "base/status.h"
#include "platform/page_renderer.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"

namespace mz {

class SettingsRecord;

inline constexpr std::string_view kNoPagesForPicturesMessage = "网页已经生成过翻页图片";
inline constexpr std::string_view kPagePicturesDoneMessage = "成功生成翻页图片";
inline constexpr std::string_view kOutsidePageNotConvertedMessage = "外部链接文件不能进行转换!";
inline constexpr std::string_view kPagePicturesReadOnlyMessage = "只读或浏览模式下不能生成翻页图片";
inline constexpr std::string_view kNoPagePictureMessage = "这个目录没有翻页图片";

// The width a page is rendered at when the settings name none.
inline constexpr int kDefaultPagePictureWidth = 1000;
inline constexpr int kPagePictureQuality = 85;

// A web page with its folder holding more than 10 bytes of stored page.
bool TakesPagePicture(const EntryRecord& record);

// A web page whose link data (its page picture) is longer than 10 bytes.
bool HasPagePicture(const EntryRecord& record);

// The render options the settings give: the page-flip picture width when it is above
// 10 pixels, else kDefaultPagePictureWidth; quality kPagePictureQuality. A null record
// gives the defaults.
PageRenderOptions PagePictureOptions(const SettingsRecord* software_settings);

// Told before each page is rendered: how many are done, how many there are, and the
// caption (GBK) of the entry being rendered; false stops the command after the pages
// done so far (which keep their pictures; the command answers IsCancelled()).
using PagePictureProgress =
    std::function<bool(size_t done, size_t total, std::string_view caption)>;

// Renders the page of `node`, and with `descendants` also the pages of every entry
// below it (every entry of the catalogue when `node` is not valid), and stores each picture as the
// entry's page picture (replacing an older one). Returns the number of pictures stored; a page that
// fails to render keeps what it had and the others go on. A range without a page to render answers
// NotFound with kNoPagesForPicturesMessage and changes nothing.
Result<size_t> MakePagePictures(Workbench& workbench, NodeHandle node, bool descendants,
                                PageRenderer& renderer, const PageRenderOptions& options,
                                const PagePictureProgress& progress = {});

// Replaces the page of `node` (and with `descendants` of every web page below it; every
// page of the book when `node` is not valid) by
// its rendered picture: the picture becomes the entry's document and the entry a JPEG
// picture entry; its page and page picture are dropped. An entry whose page is an
// outside file is refused with kOutsidePageNotConvertedMessage when it is `node`
// itself and passed over below it. Returns the number of entries replaced.
Result<size_t> ReplacePagesByPictures(Workbench& workbench, NodeHandle node, bool descendants,
                                      PageRenderer& renderer, const PageRenderOptions& options,
                                      const PagePictureProgress& progress = {});

// The stored page picture of a web page entry (JPEG bytes); NotFound with
// kNoPagePictureMessage when it has none.
Result<std::string> ReadPagePicture(const EntryRecord& record, const EntryDataSources& sources);

}  // namespace mz
