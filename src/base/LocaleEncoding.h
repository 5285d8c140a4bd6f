#pragma once
// The character set of the user's locale, for the text that leaves the
// program (code page 437 throughout) for the host as text: the arguments of
// a program link, the messages on standard error.
#include <string>
#include <string_view>

namespace qor {

// Takes the locale from the environment (setlocale for LC_CTYPE) and
// remembers its character set as nl_langinfo(CODESET) names it.
void TakeLocaleCharset();
// For tests: the character set as nl_langinfo would name it ("UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968").
void SetLocaleCharset(std::string_view codeset);
// "UTF-8" until one is taken or set.
const std::string& LocaleCharset();
bool LocaleIsUtf8();

// Code page 437 text in the locale's encoding. Control bytes stay as they
// are; characters the locale cannot show become '?'.
std::string Cp437ToLocale(std::string_view cp437);

}  // namespace qor
