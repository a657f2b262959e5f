// The template matcher of the program's attribute formats (native XML, preferences): the text is
// matched against a fixed template with conversions, in the order the writer wrote the attributes.
#pragma once

// Matches format against the text at the cursor and advances the cursor over what matched; answers
// the number of conversions done (an empty one counts too). A blank in the format skips any run of
// white space; another plain character must equal the next character of the text, else the scan
// stops there. Conversions and their targets:
//   %d, %i   int*           optional sign and decimal digits
//   %f, %g   float*         a decimal number with an optional exponent, read in the "C" locale
//   %c       char*          the next character
//   %s       std::string*   the characters up to the next white space
//   %[^x]s   std::string*   the characters up to the delimiter x, which stays under the cursor; when
//                           the first character is the delimiter, the value is empty and the
//                           delimiter is passed over
// The scan never moves past the text's terminating NUL.
int scan_fields(const char **cursor, const char *format, ...);
