#include "paths.h"

#include <QUrl>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace varnok {

std::filesystem::path toPath(const QString& name) {
  return std::filesystem::path(name.toStdWString());
}

QString fromPath(const std::filesystem::path& path) {
  return QString::fromStdWString(path.native());
}

std::optional<std::filesystem::path> localFileOf(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  // A file on another machine is a share, which Qt writes as "//host/share/..."; this machine's
  // own name for itself in a URL is no share.
  QUrl local = url;
  if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    local.setHost(QString());
  const QString name = local.toLocalFile();
  if (name.isEmpty()) return std::nullopt;
  return toPath(name);
}

std::vector<std::filesystem::path> programArguments(int argc, char* argv[]) {
  std::vector<std::filesystem::path> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < count; ++i) arguments.emplace_back(std::wstring(wide[i]));
  } else {
    // The command line splits as argv did in every case but odd quoting; should they disagree,
    // argv is what the program was given.
    for (int i = 0; i < argc; ++i) {
      const int size = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
      std::wstring text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
      if (size > 1) MultiByteToWideChar(CP_ACP, 0, argv[i], -1, text.data(), size);
      arguments.emplace_back(std::move(text));
    }
  }
  if (wide != nullptr) LocalFree(wide);
  return arguments;
}

std::optional<QByteArray> listedNameBytes(const std::filesystem::path&, bool) {
  return std::nullopt;
}

bool standardOutputIsTerminal() { return false; }

}  // namespace varnok
