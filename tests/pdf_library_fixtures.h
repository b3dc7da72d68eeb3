#pragma once

#include "tests/pdf_text_builder.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <vector>

// Documents for the tests of the PDF library and the PDF page image.
namespace zorvex::test {

// The document encrypted with a user password, so that it cannot be opened without one.
inline std::string encryptedPdf(const std::string& plain, const char* userPassword)
{
    QPDF pdf;
    pdf.processMemoryFile("plain", plain.data(), plain.size());
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setR6EncryptionParameters(userPassword, "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

inline void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

} // namespace zorvex::test
