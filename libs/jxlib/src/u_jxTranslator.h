// Translation hooks: every text shown to the user passes through one of these before it is
// filled in, and every form passes itself to TranslateComponent once built. No translation is
// installed, so the hooks return their text unchanged.
#pragma once

#include <string>

class QWidget;

/// The program's own texts (default domain).
std::string _(const std::string& Text);
/// A text of the given domain; the text comes first, the domain second.
std::string DGetText(const std::string& Text, const std::string& Domain);
/// The support library's texts: DGetText(Text, "jxlib").
std::string JxlibGetText(const std::string& Text);
/// Translates the captions and texts of a form that has just been built.
void TranslateComponent(QWidget* Component, const std::string& Domain = "");
