// The browser engine's start-up messages in the command-line tool. The engine reports
// on every start how it set itself up (no graphics on the offscreen platform, the
// sandbox left off for the superuser, where the runtime folder went); for a user of
// `mzs pictures` that is noise on the error stream that carries our own messages.
// QuietEngineStartup drops exactly those reports and passes every other message on.
#pragma once

#include <QString>

namespace mz::cli {

// Whether `message` is one of the engine's start-up reports.
bool IsEngineStartupReport(const QString& message);

// Installs a message handler that drops the start-up reports; others go to the handler
// that was installed before.
void QuietEngineStartup();

}  // namespace mz::cli
