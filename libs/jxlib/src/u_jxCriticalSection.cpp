// The lock of the support library: the platform's critical section under the library's name,
// so that units of the library and the program depend on this unit only.
#include "u_jxCriticalSection.h"

TjxCriticalSection::TjxCriticalSection() = default;

TjxCriticalSection::~TjxCriticalSection() = default;
