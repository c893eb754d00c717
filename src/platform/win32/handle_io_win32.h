#pragma once

#include <string>
#include <string_view>

namespace webtally {

// Helpers of the Windows implementations for the standard handles. A handle
// is passed as void*, which is what the system's HANDLE is, so that this
// header needs none of the system's own.

// The handle behind a C runtime file descriptor: for 0, 1 and 2 the
// process's standard handles (nothing when it has none), otherwise the
// descriptor's own handle.
void* handleOfDescriptor(int fd);

// Whether the handle is a console (its console mode can be read). A pipe, a
// file and the NUL device are not, unlike what _isatty says for NUL.
bool isConsoleHandle(void* handle);

// Writes all of `bytes`, text in UTF-8, to the handle, going on after
// partial writes. A console is given the text in UTF-16 (WriteConsoleW), so
// that its code page does not matter; anything else gets the bytes as they
// are, line ends and all. A failure, a pipe nobody reads any more among
// them, throws the I/O failure report (DOS error 101) naming `what`, for
// example "standard output".
void writeAllToHandle(void* handle, std::string_view bytes, const std::string& what);

}  // namespace webtally
