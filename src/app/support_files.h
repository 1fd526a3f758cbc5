// Where the programs find the read-only files they ship with (the user guide, the
// sample book and what later features add), relative to their own binary so that the
// same build runs from the build folder and from any installation prefix.
//
// An installation keeps them in <prefix>/share/mzbook beside <prefix>/bin; the build
// folder mirrors that layout (build/share/mzbook beside build/gui and build/cli). A
// file placed next to the binary itself is the last resort (test binaries use it).
#pragma once

#include <filesystem>
#include <string_view>

namespace mz {

// The support folder relative to a program folder: "../share/mzbook".
inline constexpr std::string_view kSupportFolder = "../share/mzbook";

// The folder that holds the running program's binary (from /proc/self/exe); empty when
// the system does not say.
std::filesystem::path RunningProgramFolder();

// The first existing regular file `name` for a program in `program_folder`:
// program_folder/../share/mzbook/name, then program_folder/name. The result is
// normalised (no ".." left); empty when neither exists.
std::filesystem::path FindSupportFile(const std::filesystem::path& program_folder,
                                      std::string_view name);

// Programs the tools start for work that needs libraries they should not load on every
// start (the browser engine): "../lib/mzbook" in an installation, beside the tool in the
// build folder.
inline constexpr std::string_view kHelperProgramFolder = "../lib/mzbook";

// The first existing regular file `name` for a program in `program_folder`:
// program_folder/../lib/mzbook/name, then program_folder/name; empty when neither exists.
std::filesystem::path FindHelperProgram(const std::filesystem::path& program_folder,
                                        std::string_view name);

}  // namespace mz
