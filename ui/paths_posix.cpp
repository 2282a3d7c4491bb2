#include "paths.h"

#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <algorithm>

namespace varnok {

std::filesystem::path toPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString fromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::optional<std::filesystem::path> localFileOf(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  // A name on another machine has no form here: "//host/path" would be "/host/path".
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return std::nullopt;
  // The escapes stand for the name's bytes; decoding them as UTF-8 would turn a byte such as E9
  // into U+FFFD, naming another file or none.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (bytes.isEmpty()) return std::nullopt;
  return std::filesystem::path(bytes.toStdString());
}

std::vector<std::filesystem::path> programArguments(int argc, char* argv[]) {
  std::vector<std::filesystem::path> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.emplace_back(std::string(argv[i]));
  return arguments;
}

std::optional<QByteArray> listedNameBytes(const std::filesystem::path& path, bool toTerminal) {
  const QByteArray bytes = QByteArray::fromStdString(path.native());
  if (!toTerminal) return bytes;
  // Plain text, as UTF-8 decodes it and with nothing a terminal would act on, goes as it is.
  const QString text = QString::fromUtf8(bytes);
  const bool plain =
      text.toUtf8() == bytes && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
      });
  if (plain) return bytes;
  // 'name'$'\351''rest': every byte that is not printable ASCII as an octal escape.
  QByteArray quoted("'");
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7F && byte != '\'') {
      quoted += byte;
    } else {
      quoted += "'$'\\" + QByteArray::number(value, 8).rightJustified(3, '0') + "''";
    }
  }
  quoted += '\'';
  return quoted.replace("''", "");
}

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace varnok
