// A German process locale for one test, as Qt sets the process locale from the user's
// environment: its numbers have a decimal comma and the C library's texts are German, so a test
// can show that what it checks does not follow the locale. Which locales are installed differs
// from machine to machine: a test asks Active() and leaves out what needs one when none is.
#pragma once

#include <clocale>
#include <string>

namespace vandrel_test {

/// Sets a German locale for `_Category` if one is installed; the locale before is put back when
/// the guard goes.
class TGermanLocale {
public:
  explicit TGermanLocale(int _Category) : FCategory(_Category), FSaved(std::setlocale(_Category, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_AT.UTF-8", "de_DE"})
      if (std::setlocale(_Category, name)) {
        FActive = true;
        break;
      }
  }
  ~TGermanLocale() { std::setlocale(FCategory, FSaved.c_str()); }
  TGermanLocale(const TGermanLocale&) = delete;
  TGermanLocale& operator=(const TGermanLocale&) = delete;

  /// False when no German locale is installed: the process locale is unchanged then.
  bool Active() const { return FActive; }

private:
  int FCategory;
  std::string FSaved;
  bool FActive = false;
};

} // namespace vandrel_test
