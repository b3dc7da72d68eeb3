#pragma once

#include <string>

// Whole-document rewrites of PDF files held in memory, backed by qpdf: the output of Qt's PDF writer
// made uncompressed on request, and pages of two documents joined into one.
namespace zorvex {

// The document rewritten with its streams compressed, or with every stream qpdf can decode stored
// decoded (no filter left on content streams) and no object streams. Throws PdfError when the
// bytes cannot be read as a PDF.
std::string RewritePdf(const std::string& Bytes, bool CompressStreams);

// One document holding the pages of First followed by those of Second. Throws PdfError when either
// cannot be read.
std::string AppendPdfPages(const std::string& First, const std::string& Second);

} // namespace zorvex
