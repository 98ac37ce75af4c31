#pragma once
// The exit codes of every rxqctl subcommand, which a module read and the watch give as their results.

namespace rxq {

enum ExitCode : int {
    kExitOk = 0,          // success
    kExitNoAnswer = 1,    // the module did not answer, refused, or nothing was found
    kExitOpenFailed = 2,  // the link could not be opened
    kExitLinkLost = 3,    // the link was lost while working
    kExitUsage = 4,       // bad command line, or a backup file refused before anything was sent
};

}  // namespace rxq
