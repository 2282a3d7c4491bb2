/*
 * Carries out the backup file operations on the real file system and supplies the error texts for
 * them. SystemBackupFiles passes its calls to std::filesystem, the platform functions or
 * createNewSystemFile, and reports failures as error codes. Only makeFolder has steps of its own,
 * telling apart the things that can stand in a folder's way.
 */
#include "backup_files.h"

#include <string>

#include "backup_platform.h"

namespace varnok {

namespace {

namespace fs = std::filesystem;

class BackupCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "varnok backup"; }
  std::string message(int condition) const override {
    switch (static_cast<BackupErrc>(condition)) {
      case BackupErrc::FolderIsAFile:
        return "a file stands where the backup folder or a folder above it should be";
      case BackupErrc::FolderLinkLeadsNowhere:
        return "a link stands where the backup folder or a folder above it should be, and it "
               "leads nowhere";
      case BackupErrc::StateTooLarge:
        return "the file is too large for a backup";
      case BackupErrc::StateReadShort:
        return "the file could not be read whole";
      case BackupErrc::CopyDiffers:
        return "the copy read back does not match the file";
      case BackupErrc::NoFreeName:
        return "every name for a backup made in this second is taken";
    }
    // Reached by a number outside the enumeration; without a default label, compilers can warn
    // about a new enumerator that lacks a text.
    return "unknown error";
  }
};

class SystemBackupFiles final : public BackupFiles {
 public:
  LocalTime now() override { return platform::localNow(); }

  std::error_code makeFolder(const fs::path& folder) override {
    // After the first backup the folder is there: one look at it, through links, is enough.
    std::error_code there;
    if (fs::is_directory(fs::status(folder, there))) return {};
    // Walked one folder at a time, so that whatever stands in the way is named for what it is.
    fs::path reached;
    for (const fs::path& part : folder) {
      reached /= part;
      // A drive or root directory cannot be created, so the walk starts below it.
      if (reached == reached.root_name() || reached == reached.root_path()) continue;
      std::error_code code;
      const fs::file_status status = fs::status(reached, code);  // through links
      if (status.type() == fs::file_type::directory) continue;
      if (status.type() != fs::file_type::not_found) return code ? code : BackupErrc::FolderIsAFile;
      std::error_code linkCode;
      // status follows links, so a broken link looks like a missing entry; symlink_status looks at
      // the link itself.
      if (fs::is_symlink(fs::symlink_status(reached, linkCode)))
        return BackupErrc::FolderLinkLeadsNowhere;
      code.clear();
      // create_directory also returns false when the folder already exists, as when another
      // process made it since the check above, so that case passes.
      if (!fs::create_directory(reached, code) && !fs::is_directory(reached))
        return code ? code : BackupErrc::FolderIsAFile;
    }
    return {};
  }

  std::error_code createNew(const fs::path& path, std::unique_ptr<OpenFile>& file) override {
    return createNewSystemFile(path, file);
  }

  std::error_code renameNoReplace(const fs::path& from, const fs::path& to) override {
    return platform::renameNoReplace(from, to);
  }

  std::error_code remove(const fs::path& path) override {
    std::error_code code;
    // A file that is already gone is no error here.
    fs::remove(path, code);
    return code;
  }

  std::error_code resolve(const fs::path& path, fs::path& resolved) override {
    std::error_code code;
    // canonical needs an existing path; on failure resolved is left empty, and the caller must
    // choose a fallback.
    resolved = fs::canonical(path, code);
    return code;
  }

  std::error_code list(const fs::path& folder, std::vector<fs::path>& names) override {
    names.clear();
    return platform::listFolder(folder, names);
  }
};

}  // namespace

const std::error_category& backupCategory() {
  // Error categories compare by address, so there must be a single instance.
  static const BackupCategory category;
  return category;
}

// Found by std::error_code when a BackupErrc is returned directly, as makeFolder does.
std::error_code make_error_code(BackupErrc e) { return {static_cast<int>(e), backupCategory()}; }

BackupFiles& systemBackupFiles() {
  static SystemBackupFiles files;
  return files;
}

}  // namespace varnok
