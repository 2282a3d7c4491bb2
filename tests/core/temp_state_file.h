#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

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
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path file(const std::string& name, const Bytes& bytes) const {
    const auto at = m_path / name;
    writeAll(at, bytes);
    return at;
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace varnok::testing
