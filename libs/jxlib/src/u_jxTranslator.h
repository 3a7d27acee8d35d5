// Translation hooks: every text shown to the user passes through one of these before it is
// filled in, and every form passes itself to TranslateComponent once built. No translation is
// installed, so the hooks return their text unchanged.
#pragma once

#include <string>

class QWidget;

/// The program's own texts (default domain).
std::string _(const std::string& _Text);
/// A text of the given domain; the text comes first, the domain second.
std::string DGetText(const std::string& _Text, const std::string& _Domain);
/// The support library's texts: DGetText(`_Text`, "jxlib").
std::string JxlibGetText(const std::string& _Text);
/// Translates the captions and texts of a form that has just been built.
void TranslateComponent(QWidget* _Component, const std::string& _Domain = "");
