#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text strings of PDF files (names of layers, labels, outline titles): UTF-16 behind its
// byte-order mark (big-endian as the format has it; little-endian as some writers put it), UTF-8
// behind its byte-order mark (PDF 2.0), anything else PDFDocEncoding. The NUL characters that
// some writers leave at the end (ArcMap's layer names, say) are no part of the text.
namespace zorvex {

QString pdfTextString(std::string_view bytes);
std::string pdfTextStringUtf8(std::string_view bytes);

// Whether bytes are text behind a byte-order mark (a mark with nothing after it is not), so that
// they are Unicode whatever font or encoding they would otherwise be read with.
bool pdfTextHasByteOrderMark(std::string_view bytes);

} // namespace zorvex
