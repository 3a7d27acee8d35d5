// The marker list of the input validators and the class names the list errors show.
#include "u_jxInputValidatorMarkerList.h"

#include <cxxabi.h>

#include <cstdlib>

namespace {

unsigned char Folded(char _Char) {
  // Unsigned values make bytes above 127 sort after the ASCII characters, whether or not char is
  // signed on the platform.
  const unsigned char u = static_cast<unsigned char>(_Char);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

} // namespace

std::string JxClassNameOf(const std::type_info& _Type) {
  int status = 0;
  // The demangler allocates the buffer with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(_Type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(_Type.name());
}

std::string TInputValidatorShapeList::KeyOf(TControlShapeLink* _Item) const { return _Item->ControlName; }

int32_t TInputValidatorShapeList::Compare(const std::string& _Key1, const std::string& _Key2) const {
  const size_t common = std::min(_Key1.size(), _Key2.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char a = Folded(_Key1[i]), b = Folded(_Key2[i]);
    if (a != b)
      return a < b ? -1 : 1;
  }
  // All common characters are equal here, so length decides: "Edit1" sorts before "edit10", and
  // "Edit1" equals "EDIT1".
  if (_Key1.size() == _Key2.size())
    return 0;
  return _Key1.size() < _Key2.size() ? -1 : 1;
}
