// Translation hooks (identity: no translation is installed).
#include "u_jxTranslator.h"

std::string _(const std::string& _Text) { return _Text; }

std::string DGetText(const std::string& _Text, const std::string& /*Domain*/) { return _Text; }

std::string JxlibGetText(const std::string& _Text) { return DGetText(_Text, "jxlib"); }

void TranslateComponent(QWidget* /*Component*/, const std::string& /*Domain*/) {}
