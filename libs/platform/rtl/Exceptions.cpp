// Exception kinds of the run-time layer.
#include "rtl/Exceptions.h"

#include "rtl/Format.h"

namespace rtl {

EAssertionFailed::EAssertionFailed(const std::string& _Text, const std::string& _Source, int _Line)
    : Exception(Format("%s (%s, line %d)", {_Text, _Source, _Line})) {}

void Abort() { throw EAbort(); }

} // namespace rtl
