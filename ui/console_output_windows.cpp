#include "console_output.h"

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnok {

namespace {

// The console behind a standard handle, or nothing for a file, a pipe or no handle at all. The
// editor is a program of the GUI subsystem: started by its console companion (varnok-editor.com)
// it holds the console's handles without being attached to the console, which it joins first.
HANDLE consoleOf(DWORD standardHandle) {
  const HANDLE handle = GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) != 0) return handle;
  static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (attached && GetConsoleMode(handle, &mode) != 0) return handle;
  return nullptr;
}

}  // namespace

void printToConsole(ConsoleStream stream, const QString& text) {
  if (text.isEmpty()) return;
  const bool output = stream == ConsoleStream::Output;
  if (const HANDLE console = consoleOf(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)) {
    const auto* characters = reinterpret_cast<const wchar_t*>(text.utf16());
    auto left = static_cast<DWORD>(text.size());
    while (left > 0) {
      DWORD written = 0;
      if (WriteConsoleW(console, characters, left, &written, nullptr) == 0 || written == 0) return;
      characters += written;
      left -= written;
    }
    return;
  }
  std::FILE* file = output ? stdout : stderr;
  std::fputs(text.toLocal8Bit().constData(), file);
  std::fflush(file);
}

}  // namespace varnok
