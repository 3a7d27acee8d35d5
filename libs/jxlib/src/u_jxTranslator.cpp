// Translation hooks (identity: no translation is installed).
#include "u_jxTranslator.h"

std::string _(const std::string& Text) { return Text; }

std::string DGetText(const std::string& Text, const std::string& /*Domain*/) { return Text; }

std::string JxlibGetText(const std::string& Text) { return DGetText(Text, "jxlib"); }

void TranslateComponent(QWidget* /*Component*/, const std::string& /*Domain*/) {}
