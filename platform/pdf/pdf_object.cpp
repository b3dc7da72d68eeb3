/*
 * Answers typed questions about a PDF value by forwarding them to the qpdf handle in a shared,
 * immutable Impl. Value accessors test the type first and return a default or empty result on a
 * mismatch, so callers can chain lookups without checking each step. Children come back through
 * wrapObject as new PdfObjects, and an object with no Impl behaves as null. Calls that may make
 * qpdf resolve or decode something run inside guardQpdf, which turns its exceptions into PdfError.
 */
#include "platform/pdf/pdf_object_impl.h"

#include "platform/pdf/pdf_text_string.h"

#include <qpdf/Buffer.hh>

namespace zorvex {

PdfError::PdfError(const std::string& message)
    : Exception(QString::fromStdString(message))
{
}

PdfObject::PdfObject() = default;
PdfObject::~PdfObject() = default;
PdfObject::PdfObject(const PdfObject&) = default;
PdfObject& PdfObject::operator=(const PdfObject&) = default;
PdfObject::PdfObject(PdfObject&&) noexcept = default;
PdfObject& PdfObject::operator=(PdfObject&&) noexcept = default;

PdfObject::PdfObject(std::shared_ptr<const Impl> impl)
    : d_(std::move(impl))
{
}

namespace {

// qpdf's dictionary keys include the slash: "Type" and "/Type" both become "/Type", and an empty
// key becomes "/".
std::string withSlash(std::string_view key)
{
    if (!key.empty() && key.front() == '/')
        return std::string(key);
    std::string k = "/";
    k.append(key);
    return k;
}

} // namespace

bool PdfObject::isNull() const
{
    // A default-constructed object has no Impl; testing d_ first keeps the lambda from
    // dereferencing it.
    return !d_ || guardQpdf([&] { return d_->handle.isNull(); });
}

bool PdfObject::isBool() const
{
    return d_ && guardQpdf([&] { return d_->handle.isBool(); });
}

bool PdfObject::isNumber() const
{
    return d_ && guardQpdf([&] { return d_->handle.isNumber(); });
}

bool PdfObject::isInteger() const
{
    return d_ && guardQpdf([&] { return d_->handle.isInteger(); });
}

bool PdfObject::isName() const
{
    return d_ && guardQpdf([&] { return d_->handle.isName(); });
}

bool PdfObject::isString() const
{
    return d_ && guardQpdf([&] { return d_->handle.isString(); });
}

bool PdfObject::isArray() const
{
    return d_ && guardQpdf([&] { return d_->handle.isArray(); });
}

bool PdfObject::isDictionary() const
{
    // get() and keys() rely on streams passing here and then switch to the stream's dictionary
    // themselves.
    return d_ && guardQpdf([&] { return d_->handle.isDictionary() || d_->handle.isStream(); });
}

bool PdfObject::isStream() const
{
    return d_ && guardQpdf([&] { return d_->handle.isStream(); });
}

bool PdfObject::isIndirect() const
{
    return d_ && d_->handle.isIndirect();
}

bool PdfObject::boolValue() const
{
    return isBool() && guardQpdf([&] { return d_->handle.getBoolValue(); });
}

double PdfObject::number(double defaultValue) const
{
    if (!isNumber())
        return defaultValue;
    return guardQpdf([&] { return d_->handle.getNumericValue(); });
}

long long PdfObject::integer(long long defaultValue) const
{
    if (isInteger())
        return guardQpdf([&] { return d_->handle.getIntValue(); });
    // Reals are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. The bounds lie just
    // inside the range of long long, because casting a double outside it is undefined; such
    // values, and NaN, give the default.
    if (isNumber()) {
        const double v = number();
        if (v > -9e18 && v < 9e18)
            return static_cast<long long>(v);
    }
    return defaultValue;
}

std::string PdfObject::name() const
{
    if (!isName())
        return {};
    return guardQpdf([&] { return d_->handle.getName(); });
}

std::string PdfObject::stringBytes() const
{
    if (!isString())
        return {};
    return guardQpdf([&] { return d_->handle.getStringValue(); });
}

std::string PdfObject::textUtf8() const
{
    return pdfTextStringUtf8(stringBytes());
}

int PdfObject::size() const
{
    if (!isArray())
        return 0;
    return guardQpdf([&] { return d_->handle.getArrayNItems(); });
}

PdfObject PdfObject::at(int index) const
{
    // size() is 0 for anything but an array, so this test also turns away other types.
    if (index < 0 || index >= size())
        return {};
    return guardQpdf([&] { return wrapObject(d_->handle.getArrayItem(index)); });
}

PdfObject PdfObject::get(std::string_view key) const
{
    if (!isDictionary())
        return {};
    return guardQpdf([&] {
        QPDFObjectHandle dict = d_->handle.isStream() ? d_->handle.getDict() : d_->handle;
        const std::string k = withSlash(key);
        if (!dict.hasKey(k))
            return PdfObject();
        return wrapObject(dict.getKey(k));
    });
}

bool PdfObject::has(std::string_view key) const
{
    // An entry whose value is null counts as absent, just like a missing key.
    return !get(key).isNull();
}

std::vector<std::string> PdfObject::keys() const
{
    if (!isDictionary())
        return {};
    return guardQpdf([&] {
        QPDFObjectHandle dict = d_->handle.isStream() ? d_->handle.getDict() : d_->handle;
        // qpdf returns a std::set, so the names come out sorted, and with their slash they can go
        // straight back to get().
        const auto set = dict.getKeys();
        return std::vector<std::string>(set.begin(), set.end());
    });
}

std::string PdfObject::typeName() const
{
    return get("/Type").name();
}

std::string PdfObject::streamData() const
{
    if (!isStream())
        return {};
    return guardQpdf([&] {
        // This level undoes general-purpose filters such as Flate or LZW, but not image codecs
        // such as DCT, for which qpdf throws.
        auto buffer = d_->handle.getStreamData(qpdf_dl_generalized);
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    });
}

int PdfObject::objectNumber() const
{
    return isIndirect() ? d_->handle.getObjectID() : -1;
}

int PdfObject::generation() const
{
    return isIndirect() ? d_->handle.getGeneration() : 0;
}

std::string PdfObject::referenceText() const
{
    if (!isIndirect())
        return {};
    return std::to_string(objectNumber()) + " " + std::to_string(generation()) + " R";
}

bool PdfObject::sameObject(const PdfObject& other) const
{
    // Object numbers are unique only within one document, hence the owner check. Direct objects
    // never match, not even themselves.
    return isIndirect() && other.isIndirect() && d_->handle.getObjGen() == other.d_->handle.getObjGen()
        && d_->handle.getOwningQPDF() == other.d_->handle.getOwningQPDF();
}

} // namespace zorvex
