/*
 * Sends text, converted to 8-bit, to stdout or stderr and flushes it; callers supply any newline.
 */
#include "console_output.h"

#include <cstdio>

namespace varnok {

void printToConsole(ConsoleStream stream, const QString& text) {
  if (text.isEmpty()) return;
  std::FILE* file = stream == ConsoleStream::Output ? stdout : stderr;
  std::fputs(text.toLocal8Bit().constData(), file);
  std::fflush(file);
}

}  // namespace varnok
