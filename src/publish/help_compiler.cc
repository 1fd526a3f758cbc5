/*
 * Runs the help compiler as a child process in the project folder and passes each output line on,
 * keeping the last one. That last line becomes the error text when the compiler exits with a
 * status other than zero.
 */
#include "publish/help_compiler.h"

#include "base/child_process.h"

namespace mz {

Status CompileHelpProject(const std::filesystem::path& folder, const std::string& project,
                          const std::function<void(std::string_view)>& line,
                          std::string_view compiler) {
  const std::string program(compiler);
  std::string last;
  ChildRun run;
  run.arguments = {program, "--no-html-scan", project};
  run.folder = folder;
  run.line = [&line, &last](std::string_view text) {
    line(text);
    last = std::string(text);
  };
  Result<int> status = RunChild(run);
  if (!status.ok()) {
    return status.status();
  }
  if (*status == 0) {
    return Status::Ok();
  }
  return Status::Error(program + " 编译失败：" + last);
}

}  // namespace mz
