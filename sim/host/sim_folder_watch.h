// What this process learns from the kernel of the changes to the files of a
// state folder, whichever process makes them: a file read once is known to
// be unchanged (or still missing) without opening it again.
//
// A watch reports a change as soon as the call that made it has returned, so
// a caller that takes a file's generation before reading it and finds the
// same generation later knows that nobody has created, written, replaced,
// removed or renamed the file in between. The folder's two parents (for a
// state folder: the host's state folder and the host's folder) are watched
// too, so that a folder replaced, moved or removed there counts as a change
// of every file. Folders above them are taken to stay where they are while
// the host is loaded. Where the kernel gives no watch (none left, a folder
// not there) the call says so and the caller reads the file as it would
// without one.
#pragma once

#include <cstdint>
#include <string>

// The generation of the file `name` of `folder`: true with a number that
// changes at every change of that file (or of the folders holding it) this
// process learns of; false when the folder cannot be watched.
bool SimFileGeneration(const std::string &folder, const std::string &name, uint64_t *generation);
// Drops every watch (the host is reloaded; tests start afresh).
void SimFolderWatchReset(void);
