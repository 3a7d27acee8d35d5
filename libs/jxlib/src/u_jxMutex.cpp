// The annotated lock over std::mutex.
#include "u_jxMutex.h"

// Where the analysis' model begins: the acquire and release it trusts, over a lock it does not
// know.
TjxMutex::THold::THold(TjxMutex& _Mutex) VANDREL_NO_THREAD_SAFETY_ANALYSIS : FLock(_Mutex.FMutex) {}

TjxMutex::THold::~THold() VANDREL_NO_THREAD_SAFETY_ANALYSIS = default;

void TjxMutex::THold::Release() VANDREL_NO_THREAD_SAFETY_ANALYSIS { FLock.unlock(); }
