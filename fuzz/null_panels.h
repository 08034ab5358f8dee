#pragma once
// The status panels of a check window, shown nowhere.
#include "checks/check_session.h"

namespace kobrix::fuzz {

class NullPanels : public CheckPanels {
  public:
    void ShowStatus(bool, int, const QString&) override {}
    void ClearStatus() override {}
};

}  // namespace kobrix::fuzz
