#pragma once

namespace zipread {

// zipread test ARCHIVE [--mask M] [--attributes N] [--exclude M] [--password-file F]
// Decodes every selected item without writing it; one line per item on
// standard output, "OK <name>" or "FAILED <name>: <message>".
int TestCommand(int argc, char** argv);

// zipread extract ARCHIVE [-d DIR] [--mask M] [--attributes N] [--exclude M]
//   [--password-file F]
//   [--overwrite always|never|prompt|if-newer|if-older] [--no-create-dirs]
//   [--keep-corrupted]
// The password file's first line is the password tried first. On a terminal: a progress bar on
// stderr and questions; otherwise failures are answered Ignore and reported on stderr, and "prompt"
// acts as "never".
int ExtractCommand(int argc, char** argv);

}  // namespace zipread
