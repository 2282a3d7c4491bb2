// varnok-editor.com, the editor's console companion. Typed in a console, "varnok-editor" finds
// this program before varnok-editor.exe, as cmd looks for a command's .com first; cmd waits for a
// console program, where it would return to its prompt at once for the editor itself, a program
// of the GUI subsystem, and print the editor's answers after the next prompt. The companion
// starts the editor beside it with the same command line and the console's handles, waits for
// it, and ends with its status.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace {

constexpr DWORD FailedStatus = 1;

std::wstring thisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void sayFailed(const std::wstring& editor) {
  const std::wstring text = L"varnok-editor: " + editor + L" could not be started (error " +
                            std::to_wstring(GetLastError()) + L").\n";
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (WriteConsoleW(errors, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0)
    WriteFile(errors, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
              nullptr);
}

}  // namespace

int main() {
  const std::wstring self = thisProgram();
  const std::wstring::size_type extension = self.find_last_of(L'.');
  if (extension == std::wstring::npos) return FailedStatus;
  const std::wstring editor = self.substr(0, extension) + L".exe";

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // The command line goes on as it was typed, quotes and all; CreateProcessW may write into it.
  std::wstring commandLine = GetCommandLineW();
  PROCESS_INFORMATION process{};
  if (CreateProcessW(editor.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &process) == 0) {
    sayFailed(editor);
    return FailedStatus;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = FailedStatus;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
