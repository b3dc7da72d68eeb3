#pragma once

#include "platform/core/exception.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A narrow view of PDF objects: what the content parser reads from dictionaries, arrays and
// streams. Indirect references are resolved on access; a missing key or index gives a null object.
// Objects borrow their document: they are valid while the PdfDocument that gave them lives.
namespace zorvex {

// Anything the PDF library could not read: a damaged file, an undecodable stream.
class PdfError : public Exception {
public:
    explicit PdfError(const std::string& message);
};

class PdfObject {
public:
    PdfObject();
    ~PdfObject();
    PdfObject(const PdfObject&);
    PdfObject& operator=(const PdfObject&);
    PdfObject(PdfObject&&) noexcept;
    PdfObject& operator=(PdfObject&&) noexcept;

    bool isNull() const;
    bool isBool() const;
    bool isNumber() const; // integer or real
    bool isInteger() const;
    bool isName() const;
    bool isString() const;
    bool isArray() const;
    bool isDictionary() const; // also true for a stream, whose dictionary answers get()
    bool isStream() const;
    // Whether the object was reached through an indirect reference.
    bool isIndirect() const;

    bool boolValue() const;
    double number(double defaultValue = 0) const;
    long long integer(long long defaultValue = 0) const;
    // Name with its leading "/", e.g. "/DeviceRGB"; empty for anything else.
    std::string name() const;
    // Raw bytes of a string object; empty for anything else.
    std::string stringBytes() const;
    // A text string as UTF-8, decoded as pdfTextString does; empty for anything else.
    std::string textUtf8() const;

    int size() const; // items of an array, 0 otherwise
    PdfObject at(int index) const;
    // Dictionary (or stream dictionary) entry; key with or without its leading "/".
    PdfObject get(std::string_view key) const;
    bool has(std::string_view key) const;
    std::vector<std::string> keys() const;
    // The value of "/Type" as a name with "/", empty when absent.
    std::string typeName() const;

    // Decoded data of a stream; throws PdfError when the stream cannot be decoded.
    std::string streamData() const;

    // Object number and generation of an indirect object; -1 and 0 for direct objects.
    int objectNumber() const;
    int generation() const;
    // "12 0 R" for an indirect object, empty otherwise.
    std::string referenceText() const;
    // Same indirect object of the same document.
    bool sameObject(const PdfObject& other) const;

    struct Impl;
    explicit PdfObject(std::shared_ptr<const Impl> impl);
    const Impl* impl() const { return d_.get(); }

private:
    std::shared_ptr<const Impl> d_;
};

} // namespace zorvex
