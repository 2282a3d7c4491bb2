// Names on Windows: the file layer opens the exact name it is given.
#include "savestate/windows_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/temp_state_file.h"
#include "savestate/party_block.h"
#include "savestate/state_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varnok::testing {
namespace {

struct NameCase {
  const wchar_t* given;
  const wchar_t* exact;
};

TEST(ExactWindowsName, IsTheFullNameInItsLongFormWithOnlyDotPartsResolved) {
  const NameCase cases[] = {
      {L"C:/games/a.gs0.", L"\\\\?\\C:\\games\\a.gs0."},
      {L"C:\\games\\x\\..\\.\\a.gs0 ", L"\\\\?\\C:\\games\\a.gs0 "},
      {L"C:\\..\\a.gs0", L"\\\\?\\C:\\a.gs0"},
      {L"\\\\server\\share\\saves\\a.gs0.", L"\\\\?\\UNC\\server\\share\\saves\\a.gs0."},
      {L"//server/share/x/../a.gs0", L"\\\\?\\UNC\\server\\share\\a.gs0"},
      {L"\\\\?\\C:\\a..\\b", L"\\\\?\\C:\\a..\\b"},
      {L"\\\\.\\pipe\\varnok", L"\\\\.\\pipe\\varnok"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(exactWindowsName(c.given), std::wstring(c.exact))
        << std::filesystem::path(c.given).string();
  }
  // A relative name starts from the current folder.
  const std::wstring here = exactWindowsName(std::filesystem::current_path());
  EXPECT_EQ(exactWindowsName(L"sub\\..\\a.gs0 "), here + L"\\a.gs0 ");
}

// Writes a file under its exact name, which a plain Win32 name could not make.
void writeExact(const std::wstring& name, const Bytes& bytes) {
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT_NE returns from this helper only, so after a failure here the calling test still goes
  // on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  EXPECT_EQ(written, bytes.size());
  // The share mode of 0 shuts out any other open, so the handle must be closed before a load can
  // reach the file.
  CloseHandle(file);
}

PartyBlock partyOf(const Bytes& bytes) {
  // The span has a fixed length and nothing here checks it, so bytes must reach at least
  // PartyBlockOffset + PartyBlockSize.
  return decodePartyBlock(std::span<const std::uint8_t, PartyBlockSize>(
      bytes.data() + PartyBlockOffset, PartyBlockSize));
}

// The reason a load gives, or nothing when it succeeds.
std::optional<std::string> loadReason(EditorState& state, const std::filesystem::path& path) {
  try {
    LoadState(state, path);
  } catch (const StateFileError& error) {
    return error.reason();
  }
  return std::nullopt;
}

TEST(WindowsNames, ATrailingDotOrBlankNamesItsOwnFileOrNone) {
  TempFolder folder;
  const Bytes plain = stateBytes(72'400, 90);
  const std::filesystem::path path = folder.file("a.gs0", plain);
  // Win32 strips trailing dots and blanks from a plain name, so opened that way each of these
  // would reach a.gs0 and load.
  for (const wchar_t* end : {L".", L" ", L"..", L". "}) {
    EditorState state;
    const std::filesystem::path named = path.native() + end;
    EXPECT_EQ(loadReason(state, named), std::optional<std::string>("the file does not exist"))
        << named.string();
    EXPECT_FALSE(state.LastRead);
  }

  // With a file of that very name beside it, that file is the one read and written.
  const Bytes dotted = stateBytes(72'400, 91);
  const std::filesystem::path withDot = path.native() + L".";
  writeExact(exactWindowsName(withDot), dotted);
  EditorState state;
  ASSERT_EQ(loadReason(state, withDot), std::nullopt);
  EXPECT_EQ(state.Party, partyOf(dotted));
  // The cast wraps 255 to 0, so the level changes whatever the seeded byte was.
  state.Party[1].Level = static_cast<std::uint8_t>(state.Party[1].Level + 1);
  SaveState(state, withDot);
  EXPECT_EQ(readAll(path), plain);
  EditorState reread;
  ASSERT_EQ(loadReason(reread, withDot), std::nullopt);
  EXPECT_EQ(reread.Party, state.Party);
  // Deleted by its exact name, because the plain one would lose its dot and reach a.gs0.
  DeleteFileW(exactWindowsName(withDot).c_str());
}

TEST(WindowsNames, ANameLongerThanMaxPathOpens) {
  TempFolder folder;
  std::wstring name = exactWindowsName(folder.path());
  // Each turn adds 61 characters and makes one folder, as CreateDirectoryW creates only the last
  // part of a path. From 50 characters it takes five turns to pass 300, ending at 355.
  while (name.size() < MAX_PATH + 40) {
    name += L"\\" + std::wstring(60, L'f');
    ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr)) << GetLastError();
  }
  const Bytes bytes = stateBytes(72'400, 92);
  writeExact(name + L"\\long.gs0", bytes);
  EditorState state;
  EXPECT_EQ(loadReason(state, name.substr(4) + L"\\long.gs0"), std::nullopt);
  EXPECT_EQ(state.Party, partyOf(bytes));
  // The folder can only remove what a plain name reaches.
  DeleteFileW((name + L"\\long.gs0").c_str());
  // Works from the innermost folder outwards, since RemoveDirectoryW takes only empty ones.
  while (name.size() > exactWindowsName(folder.path()).size()) {
    RemoveDirectoryW(name.c_str());
    name.resize(name.rfind(L'\\'));
  }
}

TEST(WindowsNames, AFileAnotherProgramHoldsOpenSaysSo) {
  TempFolder folder;
  const std::filesystem::path path = folder.file("held.gs0", stateBytes(72'400, 93));
  // A share mode of 0 makes a second open fail even for reading, and even within this process.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
  EditorState state;
  EXPECT_EQ(loadReason(state, path),
            std::optional<std::string>("another program has the file open"));
  CloseHandle(held);
  EXPECT_EQ(loadReason(state, path), std::nullopt);
}

}  // namespace
}  // namespace varnok::testing
