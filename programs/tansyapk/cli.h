// The command line of tansyapk:
//   tansyapk build PROJECT.nuv [--home DIR] [--tools DIR] [--password-env NAME]
//                              [--move-resources] [--verbose]
//   tansyapk script PROJECT.nuv [--home DIR] [--tools DIR]
//   tansyapk show PROJECT.nuv [--json]
#pragma once

namespace tansyapk {

// Parses the arguments, runs the subcommand and returns the exit code.
int runTansyapk(int argc, const char* const* argv);

} // namespace tansyapk
