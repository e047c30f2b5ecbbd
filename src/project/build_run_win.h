// The build worker and the verbose rebuild of the result screen.
#pragma once

namespace tansy {

// Starts the build worker on the current project. Called on the
// user-interface thread, which hands the worker every value it needs from
// this thread (folders, the move question of the current language); false
// when the thread could not be started.
bool startBuild();

// Starts the command interpreter (COMSPEC, or cmd.exe) visibly with
// "/K apkweld -v" and the current project's script; does not wait. A script
// path the interpreter would change (a "%" in it) or a failed start is told
// in a message box, and false returned.
bool startVerboseBuild();

} // namespace tansy
