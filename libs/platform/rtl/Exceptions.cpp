// Exception kinds of the run-time layer.
#include "rtl/Exceptions.h"

#include "rtl/Format.h"

namespace rtl {

EAssertionFailed::EAssertionFailed(const std::string& text, const std::string& source, int line)
    : Exception(Format("%s (%s, line %d)", {text, source, line})) {}

void Abort() { throw EAbort(); }

} // namespace rtl
