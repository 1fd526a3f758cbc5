// Arbitrary bytes as a folder pack, unpacked into a fresh folder <root>/case/inside. A
// pack names the files and folders it creates, so after every input, whatever the pack
// held and whether or not it unpacked, <root> holds only "case" and "case" holds only
// "inside": nothing may land beside the destination.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_target.h"
#include "storage/byte_io.h"
#include "storage/folder_pack.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
  return FuzzFolder("mz_pack_fuzz");
}

// Whether `folder` holds exactly one entry, called `name`.
bool HoldsOnly(const fs::path& folder, const fs::path& name) {
  std::vector<fs::path> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  return names.size() == 1 && names.front() == name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path case_folder = Root() / "case";
  const fs::path inside = case_folder / "inside";
  fs::create_directories(inside);

  // An empty input comes as a view without data, as a caller that holds no bytes has it.
  const mz::StringSource pack(
      size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size));
  const mz::Result<fs::path> main_file = mz::DecodePack(pack, inside);

  MZ_FUZZ_CHECK(HoldsOnly(Root(), "case"));
  MZ_FUZZ_CHECK(HoldsOnly(case_folder, "inside"));
  MZ_FUZZ_CHECK(fs::is_directory(fs::symlink_status(inside)));
  if (main_file.ok() && !main_file->empty()) {
    const fs::path relative = main_file->lexically_normal().lexically_relative(inside);
    MZ_FUZZ_CHECK(!relative.empty() && *relative.begin() != "..");
    MZ_FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(*main_file)));
  }
  fs::remove_all(case_folder);
  return 0;
}
