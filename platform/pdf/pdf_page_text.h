#pragma once

#include <QByteArray>
#include <QString>

// The text of a PDF page as a reader sees it, backed by poppler.
namespace zorvex {

// The text of page PageNumber (1 first) of the document Bytes, in reading order. Throws PdfError
// when the document cannot be read or has no such page.
QString PdfPageText(const QByteArray& Bytes, int PageNumber);

} // namespace zorvex
