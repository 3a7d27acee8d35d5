// The lock of the support library: the platform's critical section under the library's name,
// so that units of the library and the program depend on this unit only.
#include "u_jxCriticalSection.h"

TjxCriticalSection::THold::THold(TjxCriticalSection& _Lock) : FLock(_Lock) { FLock.Enter(); }

TjxCriticalSection::THold::~THold() { FLock.Leave(); }

TjxCriticalSection::TjxCriticalSection() = default;

TjxCriticalSection::~TjxCriticalSection() = default;

// Where the analysis' model begins: these are the acquire and release it trusts, over a lock it
// does not know.
void TjxCriticalSection::Enter() VANDREL_NO_THREAD_SAFETY_ANALYSIS { rtl::TCriticalSection::Enter(); }

bool TjxCriticalSection::TryEnter() VANDREL_NO_THREAD_SAFETY_ANALYSIS { return rtl::TCriticalSection::TryEnter(); }

void TjxCriticalSection::Leave() VANDREL_NO_THREAD_SAFETY_ANALYSIS { rtl::TCriticalSection::Leave(); }
