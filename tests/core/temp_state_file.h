#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/state_bytes.h"

namespace varnok::testing {

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two test runs on one machine (two checkouts) out of each other's way.
    std::string name = std::string("varnok-") + std::to_string(::getpid()) + "-" +
                       test->test_suite_name() + "-" + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    m_held.clear();
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path file(const std::filesystem::path& name, const Bytes& bytes) const {
    const auto at = m_path / name;
    writeAll(at, bytes);
    return at;
  }
  // Keeps something the test made beside the folder (a pipe, say) until the folder goes.
  void holdUntilRemoved(std::shared_ptr<void> resource) { m_held.push_back(std::move(resource)); }

 private:
  std::filesystem::path m_path;
  std::vector<std::shared_ptr<void>> m_held;
};

}  // namespace varnok::testing
