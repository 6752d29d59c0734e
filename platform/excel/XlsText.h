#pragma once
#include <QString>

namespace excel {

// A text freexl read from an .xls. With westernCodePage (a pre-97 file that does not declare GBK or
// Unicode), the characters are taken back to the file's bytes and decoded from GBK; a text that is
// not such a decoding is returned as it is.
QString decodeXlsText(const char* utf8, bool westernCodePage);

} // namespace excel
