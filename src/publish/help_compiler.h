// Compiling a help-file project with chmcmd (Debian's fp-utils), a child process
// started with an argument list (no shell) in the project's folder, so that the
// project needs relative paths only. Every line it prints goes to `line` as it comes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

inline constexpr std::string_view kHelpCompiler = "chmcmd";

// Runs `compiler` (found on PATH) on `project` (a file name in `folder`) in `folder`.
// Ok when it exits with status 0; NotFound when it cannot be started; Error with its
// last line otherwise.
Status CompileHelpProject(const std::filesystem::path& folder, const std::string& project,
                          const std::function<void(std::string_view)>& line,
                          std::string_view compiler = kHelpCompiler);

}  // namespace mz
