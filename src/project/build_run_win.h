// The build worker and the verbose rebuild of the result screen.
#pragma once

namespace tansy {

// The worker body (started with startWorker): builds the current project.
unsigned __stdcall buildThread(void*);

// Starts the command interpreter (COMSPEC) visibly with "/K apkweld -v" and
// the current project's script; does not wait.
void startVerboseBuild();

} // namespace tansy
