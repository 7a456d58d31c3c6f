#pragma once

// What the tool's exit status tells a script; --help and the manual page list the same.
// An interrupted run exits with 128 + the signal's number (Interruption::exitStatus).
namespace ExitStatus
{
constexpr int rendered = 0;    // every file was written (or --help, --list-params)
constexpr int refused = 1;     // the options or settings cannot be used: nothing was rendered
constexpr int filesFailed = 2; // at least one file failed and left nothing; the others were written
} // namespace ExitStatus
