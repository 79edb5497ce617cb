// The clock of the machine: today's date in the local time zone.
#pragma once

#include "platform/clock.h"

namespace tabulon {

class SystemClock : public Clock {
 public:
  Date Today() override;
};

}  // namespace tabulon
