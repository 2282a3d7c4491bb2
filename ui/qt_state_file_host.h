#pragma once

#include <functional>

#include "savestate/state_file.h"

namespace varnok {

// Gives loading and saving the application's busy pointer and the window's money switch.
class QtStateFileHost final : public StateFileHost {
 public:
  explicit QtStateFileHost(std::function<bool()> moneySwitchOn)
      : m_moneySwitchOn(std::move(moneySwitchOn)) {}
  void showBusyPointer() override;
  void restorePointer() override;
  bool moneySwitchOn() const override { return m_moneySwitchOn(); }

 private:
  std::function<bool()> m_moneySwitchOn;
};

}  // namespace varnok
