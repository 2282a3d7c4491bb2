#include "state_saving.h"

#include <utility>

namespace varnok {

namespace {

// An emulator writes its state in a few milliseconds; a file still changing after this many
// looks is being written again and again, and the player is told so rather than kept waiting.
constexpr int MostReadsPerSave = 3;

}  // namespace

void StateSaving::writeAndTell(StateSave& save, const std::filesystem::path& path, bool readWhole) {
  try {
    save.write();
  } catch (const StateFileError& error) {
    // A refused save wrote nothing; after any other failure the file may hold bytes of this
    // save, so the next one copies it again.
    if (error.code() != StateFileErrc::ChangedOnDisk) m_backups.forget(path);
    throw;
  }
  // What the save left is what the file now holds, as far as the editor knows.
  if (readWhole && save.readWhole())
    m_backups.saved(path, save.fileBytes(), save.stampLeft());
  else if (save.stampLeft())
    m_backups.saved(path, {}, save.stampLeft());
  else
    m_backups.forget(path);
}

SaveResult StateSaving::save(EditorState& state, const std::filesystem::path& path,
                             IfChangedOnDisk ifChanged, SaveHost& host, FileSystem& files) {
  bool withoutBackup = false;  // the player's answer, asked at most once a save
  for (int read = 1;; ++read) {
    StateSave save(StateSave::OpenOnly{}, state, path, ifChanged, host, files);
    // A long state that holds just what the editor left there needs no copy: its save reads only
    // what it checks and writes. Any other is read whole, for its copy.
    // A long state is copied by the kernel rather than read: only a short one is read whole.
    const bool readsWhole = save.lengthAtOpen() <= ComparedWholeUpTo;
    std::optional<FileStamp> stamp;
    if (!readsWhole) {
      stamp = save.stamp();
      save.stampWhenDone();
    }
    const bool known = m_backups.holdsWhatWasLeft(path, stamp);
    save.read(readsWhole ? MaxBackupBytes : 0, std::move(m_buffer));
    const auto keepTheBuffer = [&] {
      m_buffer = save.takeBuffer();
      // The memory of a long state's whole read goes back to the system.
      if (m_buffer.capacity() > ComparedWholeUpTo) m_buffer = {};
    };
    if (known) {
      writeAndTell(save, path, false);
      SaveResult result{SaveOutcome::Saved, save.fingerprint()};
      keepTheBuffer();
      return result;
    }

    // A file that changed length while it was read is being written by another program: it is
    // read again, as if the change had come before the save.
    const bool changedWhileRead = readsWhole && !save.readWhole();
    // The copy takes time, and so does the question: a change of another program meanwhile would
    // be written over unseen. What the file shows is looked at again before the write, and a file
    // that changed is read, copied and checked anew.
    bool lookAgain = changedWhileRead;
    if (!changedWhileRead || save.stillAsRead()) {
      try {
        lookAgain = !(readsWhole ? m_backups.beforeSave(path, save.fileLength(), save.fileBytes())
                                 : m_backups.beforeSave(path, files, save.fileLength(), stamp,
                                                        save.fingerprint()))
                         .empty();
      } catch (const BackupError& error) {
        if (!withoutBackup && !host.saveWithoutBackup(error)) {
          keepTheBuffer();
          return {SaveOutcome::Cancelled, {}};
        }
        withoutBackup = true;
        lookAgain = true;
      }
    }
    if (lookAgain && !save.stillAsRead()) {
      keepTheBuffer();
      m_backups.forget(path);
      if (read < MostReadsPerSave) continue;
      throw StateFileError(FileAction::Save, path, StateFileErrc::KeptChanging);
    }

    writeAndTell(save, path, readsWhole);
    SaveResult result{SaveOutcome::Saved, save.fingerprint()};
    keepTheBuffer();
    return result;
  }
}

}  // namespace varnok
