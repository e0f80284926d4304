#pragma once
// The registration of the control file that ships beside the demo.

#include <QString>

namespace numbrel::demo {

/// Starts tool with the arguments "/s" and controlFile (one argument, whatever it holds) as a
/// process of its own, and returns at once: the demo neither waits for it nor looks at its
/// result. Returns false when the process could not be started.
bool StartRegistration(const QString& tool, const QString& controlFile);

/// Runs tool on controlFile as StartRegistration does, but waits until it has finished, at
/// most timeoutMs milliseconds. Returns true when it ran and reported success.
bool RegisterAndWait(const QString& tool, const QString& controlFile, int timeoutMs);

}  // namespace numbrel::demo
