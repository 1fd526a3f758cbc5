// The catalogue (or one branch of it) as an indented text file: one line per entry in
// catalogue order, its caption behind one TAB per level below the first.
#pragma once

#include "publish/export_text.h"
#include "publish/publisher.h"

namespace mz {

class CatalogueExport final : public Publisher {
 public:
  explicit CatalogueExport(TextEncoding encoding) : encoding_(encoding) {}

  std::string_view name() const override { return "catalogue"; }
  bool writes_folder() const override { return false; }
  Result<PublishReport> Publish(const PublishSource& source, const std::filesystem::path& target,
                                const PublishOptions& options, Progress& progress) override;

 private:
  TextEncoding encoding_;
};

}  // namespace mz
