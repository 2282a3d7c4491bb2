#pragma once

#include <functional>

#include "savestate/state_saving.h"

namespace varnok {

// Gives loading and saving the application's busy pointer, the window's money switch and the
// window's question when no backup can be made.
class QtStateFileHost final : public SaveHost {
 public:
  QtStateFileHost(std::function<bool()> moneySwitchOn,
                  std::function<bool(const BackupError&)> saveWithoutBackup)
      : m_moneySwitchOn(std::move(moneySwitchOn)),
        m_saveWithoutBackup(std::move(saveWithoutBackup)) {}
  void showBusyPointer() override;
  void restorePointer() override;
  bool moneySwitchOn() const override { return m_moneySwitchOn(); }
  bool saveWithoutBackup(const BackupError& error) override { return m_saveWithoutBackup(error); }

 private:
  std::function<bool()> m_moneySwitchOn;
  std::function<bool(const BackupError&)> m_saveWithoutBackup;
};

}  // namespace varnok
