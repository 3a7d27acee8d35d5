// The lock of the support library: the platform's critical section under the library's name,
// so that units of the library and the program depend on this unit only.
#pragma once

#include "rtl/CriticalSection.h"

class TjxCriticalSection : public rtl::TCriticalSection {
public:
  TjxCriticalSection();
  ~TjxCriticalSection() override;
};
