#pragma once

// A file that is read in place (mapped) can be cut by another program while it is read; a read of
// a page that the file no longer reaches then raises SIGBUS, which would end the program. The
// guard puts a page of zeros in its place instead, and the read goes on: the reader finds the cut
// when it next asks the file's size (see raw_file). No state is kept: the handler only needs the
// address the signal gives. A SIGBUS of any other kind keeps its default action.
void guard_mapped_files();
