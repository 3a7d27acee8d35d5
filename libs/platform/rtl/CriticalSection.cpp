// A lock the owning thread may enter again: guards data that two threads share. Usable with
// std::lock_guard and std::scoped_lock (lock/unlock) as well as through Enter and Leave.
#include "rtl/CriticalSection.h"

namespace rtl {

TCriticalSection::TCriticalSection() = default;

TCriticalSection::~TCriticalSection() = default;

void TCriticalSection::Enter() { FMutex.lock(); }

bool TCriticalSection::TryEnter() { return FMutex.try_lock(); }

void TCriticalSection::Leave() { FMutex.unlock(); }

} // namespace rtl
