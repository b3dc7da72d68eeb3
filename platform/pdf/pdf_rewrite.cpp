#include "platform/pdf/pdf_rewrite.h"

#include "platform/pdf/pdf_object.h"
#include "platform/pdf/pdf_object_impl.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

namespace zorvex {

namespace {

std::shared_ptr<QPDF> readMemory(const std::string& Bytes, const char* Description)
{
    auto qpdf = QPDF::create();
    qpdf->setSuppressWarnings(true);
    qpdf->processMemoryFile(Description, Bytes.data(), Bytes.size());
    return qpdf;
}

std::string write(QPDF& Document, bool CompressStreams)
{
    QPDFWriter writer(Document);
    writer.setOutputMemory();
    writer.setCompressStreams(CompressStreams);
    writer.setDecodeLevel(qpdf_dl_generalized);
    if (!CompressStreams)
        writer.setObjectStreamMode(qpdf_o_disable);
    writer.write();
    const std::unique_ptr<Buffer> buffer(writer.getBuffer());
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

} // namespace

std::string RewritePdf(const std::string& Bytes, bool CompressStreams)
{
    return guardQpdf([&] {
        const std::shared_ptr<QPDF> document = readMemory(Bytes, "document");
        return write(*document, CompressStreams);
    });
}

std::string AppendPdfPages(const std::string& First, const std::string& Second)
{
    return guardQpdf([&] {
        const std::shared_ptr<QPDF> first = readMemory(First, "first document");
        const std::shared_ptr<QPDF> second = readMemory(Second, "second document");
        QPDFPageDocumentHelper target(*first);
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*second).getAllPages())
            target.addPage(page, false);
        return write(*first, true);
    });
}

} // namespace zorvex
