#pragma once

#include <filesystem>

#include <QFile>
#include <QString>

namespace varnok {

// File names cross between Qt and the core in the system's own encoding, so a name outside
// ASCII reaches the same file either way.
inline std::filesystem::path toPath(const QString& name) {
#ifdef _WIN32
  return std::filesystem::path(name.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

inline QString fromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace varnok
