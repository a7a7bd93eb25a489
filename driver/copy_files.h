// SPDX-License-Identifier: MIT
// --copy=BASE: the three files of a converted copy, BASE.tex (the
// fragment), BASE.def (the definitions) and BASE.rec (the record), each
// written into a fresh temporary file beside it and put in place only when
// the whole conversion succeeded, so that a failed run leaves the copy
// there was.
#pragma once

#include <string_view>

namespace morvik {

/// The temporary files that the conversion writes: the fragment's and the
/// definitions'.
struct CopyFiles {
  int fragment = -1;
  int definitions = -1;
};

/// Checks BASE's folder and the three targets, and makes the temporary
/// files. Nothing is made, and false is returned after a message on
/// standard error, when the folder is a symbolic link or not a folder, a
/// target is a symbolic link or not a plain file, or a temporary file
/// cannot be made. The temporary files are created as a shell's
/// redirection creates a file (mode 0666 less the umask) and are named
/// .morvik-XXXXXX in the folder, so that the renames stay in it.
bool open_copy(const char* base, CopyFiles& files);

/// An OutputSink's write to the fragment's temporary file: on a failure
/// the run ends with a message, the temporary files removed, and status 2.
bool write_copy_fragment(void* context, const char* data, std::size_t size);

/// After the whole conversion, with both temporary files written out:
/// writes the record, `stamp` (when not empty), a space and `version` (a
/// line), then renames the fragment, the definitions and, last, the
/// record into place, so that a copy is never taken for fresh before the
/// rest of it is there. Returns 0, or 2 after a message with the temporary
/// files removed.
int finish_copy(std::string_view stamp, std::string_view version);

/// Removes the temporary files that are still there (a fatal error, a
/// signal); the copies in place stay as they are. Safe in a signal handler.
void abandon_copy();

}  // namespace morvik
