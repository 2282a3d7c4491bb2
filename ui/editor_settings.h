#pragma once

#include <filesystem>
#include <optional>

#include <QString>

namespace varnok {

// What the editor keeps from one run to the next, in one small file in this user's configuration
// folder: the state loaded last, where the Load dialog starts.
class EditorSettings {
 public:
  // file: the settings file; empty for the one in the per-user configuration folder.
  explicit EditorSettings(QString file = {});

  const QString& file() const { return m_file; }
  std::optional<std::filesystem::path> lastState() const;
  void setLastState(const std::filesystem::path& state);

  // "settings.ini" in the per-user configuration folder of the program (describeProgram).
  static QString defaultFile();

 private:
  QString m_file;
};

}  // namespace varnok
