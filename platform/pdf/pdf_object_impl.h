#pragma once

// Private to the pdf layer: the qpdf handle behind PdfObject.
#include "platform/pdf/pdf_object.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <utility>

namespace zorvex {

struct PdfObject::Impl {
    mutable QPDFObjectHandle handle;
};

inline PdfObject wrapObject(QPDFObjectHandle handle)
{
    return PdfObject(std::make_shared<const PdfObject::Impl>(PdfObject::Impl { std::move(handle) }));
}

inline QPDFObjectHandle handleOf(const PdfObject& object)
{
    return object.impl() ? object.impl()->handle : QPDFObjectHandle::newNull();
}

// Runs a qpdf call and turns whatever it throws into PdfError, so that callers see one error type.
template <typename F> auto guardQpdf(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const PdfError&) {
        throw;
    } catch (const std::exception& e) {
        throw PdfError(e.what());
    }
}

} // namespace zorvex
