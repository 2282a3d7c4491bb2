#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "savestate/backup_files.h"
#include "savestate/backups.h"
#include "savestate/file_system.h"
#include "savestate/state_file.h"
#include "support/forwarding_file.h"

namespace varnok::testing {

// The system's backup files with a clock the test sets and faults it can switch on.
class ScriptedFiles final : public BackupFiles {
 public:
  // The clock stands still until a test assigns it, so backups made without changing it are all
  // given the same time.
  LocalTime time{2026, 12, 24, 19, 30, 5, 60};
  bool diskFull = false;
  bool readBackDiffers = false;
  bool renameFails = false;

  LocalTime now() override { return time; }
  std::error_code makeFolder(const std::filesystem::path& folder) override {
    return systemBackupFiles().makeFolder(folder);
  }
  std::error_code createNew(const std::filesystem::path& path,
                            std::unique_ptr<OpenFile>& file) override {
    std::unique_ptr<OpenFile> real;
    if (const std::error_code code = systemBackupFiles().createNew(path, real)) return code;
    file = std::make_unique<Scripted>(std::move(real), *this);
    return {};
  }
  std::error_code renameNoReplace(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override {
    if (renameFails) return std::make_error_code(std::errc::io_error);
    return systemBackupFiles().renameNoReplace(from, to);
  }
  std::error_code remove(const std::filesystem::path& path) override {
    return systemBackupFiles().remove(path);
  }
  std::error_code resolve(const std::filesystem::path& path,
                          std::filesystem::path& resolved) override {
    return systemBackupFiles().resolve(path, resolved);
  }
  std::error_code list(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& names) override {
    return systemBackupFiles().list(folder, names);
  }

 private:
  class Scripted final : public ForwardingFile {
   public:
    Scripted(std::unique_ptr<OpenFile> real, ScriptedFiles& owner)
        : ForwardingFile(std::move(real)), m_owner(owner) {}
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      const std::error_code code = ForwardingFile::readAt(offset, buffer, got);
      if (m_owner.readBackDiffers && got > 0) buffer[got / 2] ^= 0x01;
      return code;
    }
    std::error_code writeAt(std::uint64_t offset, std::span<const std::uint8_t> data,
                            std::size_t& written) override {
      if (!m_owner.diskFull) return ForwardingFile::writeAt(offset, data, written);
      // A full disk takes part of the copy, then no more.
      ForwardingFile::writeAt(offset, data.first(data.size() / 2), written);
      return std::make_error_code(std::errc::no_space_on_device);
    }

   private:
    ScriptedFiles& m_owner;
  };
};

// The system's files, but a read that would reach a state's last byte can stop one byte short,
// as if the file had shrunk since it was opened: a save's read of the whole file for its backup.
class ShortReads final : public FileSystem {
 public:
  bool shortRead = false;
  std::error_code open(const std::filesystem::path& path, OpenMode mode,
                       std::unique_ptr<OpenFile>& file) override {
    std::unique_ptr<OpenFile> real;
    if (const std::error_code code = systemFileSystem().open(path, mode, real)) return code;
    // The switch is copied here, so changing shortRead later affects only files opened after that.
    file = std::make_unique<Short>(std::move(real), shortRead);
    return {};
  }

 private:
  class Short final : public ForwardingFile {
   public:
    Short(std::unique_ptr<OpenFile> real, bool stops)
        : ForwardingFile(std::move(real)), m_stops(stops) {}
    std::error_code readAt(std::uint64_t offset, std::span<std::uint8_t> buffer,
                           std::size_t& got) override {
      std::uint64_t length = 0;
      size(length);
      const bool reachesTheEnd = offset < length && offset + buffer.size() >= length;
      return ForwardingFile::readAt(
          offset,
          m_stops && reachesTheEnd ? buffer.first(static_cast<std::size_t>(length - offset) - 1)
                                   : buffer,
          got);
    }

   private:
    bool m_stops;
  };
};

// A copy made as the window makes one: from the read of a save about to write into the state.
inline std::filesystem::path backUpBeforeSave(StateBackups& backups,
                                              const std::filesystem::path& state,
                                              FileSystem& files = systemFileSystem()) {
  // The load and the save both go through files, so a fault switched on before this call can act
  // on either.
  EditorState loaded;
  LoadState(loaded, state, quietHost(), files);
  const StateSave save(loaded, state, IfChangedOnDisk::Overwrite, quietHost(), files,
                       MaxBackupBytes);
  return backups.beforeSave(state, save.fileLength(), save.fileBytes());
}

}  // namespace varnok::testing
