/*
 * Replaces a file by building a complete new one beside it and renaming that over it, so the old
 * content stays until the new has been flushed and compared. replaceWholeFile drives the steps;
 * once the new file exists, NewFile holds it, and a step that fails, up to and including the
 * rename, ends in discard. The outcome tells whether the file was replaced apart from whether a
 * step failed, since both can be true.
 */
#include "whole_file.h"

#include <algorithm>
#include <vector>

namespace varnok {

namespace {

constexpr const char* Unchanged = "; the file was not changed";
// Names tried for the new file, should earlier ones be taken (by a save cut off by a power cut).
constexpr int NewFileNames = 20;

// Built in the system's own encoding of names: a state's name need not fit the ANSI code page.
std::filesystem::path newFileName(const std::filesystem::path& target, int attempt) {
  // For "a.gs0" the first attempt gives ".a.gs0.varnok-new" and the second ".a.gs0.varnok-new-2".
  // The name stays in the target's folder, because a rename cannot cross file systems.
  std::filesystem::path name = ".";
  name += target.filename();
  name += ".varnok-new";
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return target.parent_path() / name;
}

std::string displayName(const std::filesystem::path& path) {
  const std::u8string utf8 = path.filename().u8string();
  return {utf8.begin(), utf8.end()};
}

// Holds the new file from its creation to the rename. Destroying it closes the file but does not
// remove it; only discard does, so each failing step has to return through that.
class NewFile {
 public:
  NewFile(ReplacementFiles& files, std::filesystem::path path, std::unique_ptr<OpenFile> file)
      : m_files(files), m_path(std::move(path)), m_file(std::move(file)) {}

  OpenFile& file() { return *m_file; }
  const std::filesystem::path& path() const { return m_path; }

  // Removes the new file after a failure, so that none is left beside the state. what says which
  // step failed; the code's own words say it when it is empty.
  WholeFileOutcome discard(std::error_code code, const std::string& what) {
    // Closed before the removal, as Windows can refuse to delete a file that is still open. file()
    // must not be called after this.
    m_file.reset();
    std::string reason =
        (what.empty() ? reasonText(code) : what + " (" + reasonText(code) + ")") + Unchanged;
    // A failed removal only lengthens the reason; the code stays that of the step that failed
    // first.
    if (const std::error_code removeError = m_files.remove(m_path))
      reason += ", but the new file " + displayName(m_path) +
                " could not be removed from its folder (" + reasonText(removeError) + ")";
    return {code, false, std::move(reason)};
  }

 private:
  ReplacementFiles& m_files;
  std::filesystem::path m_path;
  std::unique_ptr<OpenFile> m_file;
};

}  // namespace

WholeFileOutcome replaceWholeFile(const std::filesystem::path& state,
                                  std::span<const std::uint8_t> bytes, ReplacementFiles& files) {
  ReplacedFileFacts facts;
  if (const std::error_code code = files.inspect(state, facts))
    return {code, false, reasonText(code) + Unchanged};
  // The rename changes one name only: other hard links would go on showing the old content.
  if (facts.links > 1)
    return {FileErrc::OtherNames, false, reasonText(FileErrc::OtherNames) + Unchanged};
  const std::filesystem::path target = facts.target.empty() ? state : facts.target;

  std::unique_ptr<OpenFile> opened;
  std::filesystem::path name;
  std::error_code created;
  for (int attempt = 1; attempt <= NewFileNames; ++attempt) {
    name = newFileName(target, attempt);
    created = files.createNew(name, facts, opened);
    // Only a taken name leads to another try. When all 20 are taken, created still holds
    // file_exists and is reported below.
    if (created != std::errc::file_exists) break;
  }
  if (created)
    return {created, false,
            "a new file could not be made in its folder (" + reasonText(created) + ")" + Unchanged};
  NewFile fresh(files, name, std::move(opened));

  std::size_t written = 0;
  // The count written is not looked at here; a short write shows when the file is read back.
  if (const std::error_code code = fresh.file().writeAt(0, bytes, written))
    return fresh.discard(code, "writing the new file failed");
  // Flushed before the rename, or a power cut could leave the state's name on a file whose bytes
  // never reached the disk.
  if (const std::error_code code = fresh.file().flush())
    return fresh.discard(code, "flushing the new file to the disk failed");
  std::vector<std::uint8_t> readBack(bytes.size());
  std::size_t got = 0;
  if (const std::error_code code = fresh.file().readAt(0, readBack, got))
    return fresh.discard(code, "reading the new file back failed");
  if (got != bytes.size() || !std::ranges::equal(readBack, bytes))
    return fresh.discard(FileErrc::ReadBackDiffers, {});
  // Closed while the old file is still in place, so that an error reported only on closing can
  // still be discarded.
  if (const std::error_code code = fresh.file().close())
    return fresh.discard(code, "closing the new file failed");
  if (const std::error_code code = files.replace(fresh.path(), target))
    return fresh.discard(code, "the new file could not take the state's place");
  // A bare file name has an empty parent path, so the current folder is flushed instead.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // The rename has already happened, so this failure carries a code together with replaced set to
  // true, and nothing is discarded.
  if (const std::error_code code = files.flushFolder(folder))
    return {code, true,
            "the file holds the new state, but flushing its folder to the disk failed (" +
                reasonText(code) + "), so after a power cut it may hold the old one"};
  return {{}, true, {}};
}

}  // namespace varnok
