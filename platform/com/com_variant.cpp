/*
 * Builds, copies and reads tagged automation values. The converters first pass their argument
 * through dereference(), which gives a plain by-value view, and then act on its type tag. toI4()
 * and toBool() fall back on toR8() for what they do not handle themselves, so its rules decide
 * what counts as a number. A VARIANT has no destructor: a plain VT_BSTR owns its string until
 * VariantClear() frees it. The views made inside the converters only borrow their strings and are
 * therefore not cleared.
 */
#include "platform/com/com_variant.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace zorvex::com {

// Overwrites without freeing, so a value that owns a string must go through VariantClear()
// instead. Value must not be null.
void VariantInit(VARIANT* Value)
{
    Value->vt = VT_EMPTY;
    Value->dblVal = 0;
}

HRESULT VariantClear(VARIANT* Value)
{
    if (!Value)
        return E_POINTER;
    // The exact comparison matters: VT_BYREF | VT_BSTR does not match, so the caller's string
    // survives.
    if (Value->vt == VT_BSTR)
        SysFreeString(Value->bstrVal);
    VariantInit(Value);
    return S_OK;
}

// Strings are duplicated; other types are copied as they stand, so a copied by-reference value
// points at the same storage as its source.
HRESULT VariantCopy(VARIANT* Dest, const VARIANT* Source)
{
    if (!Dest || !Source)
        return E_POINTER;
    // Copying onto itself would free the string before it could be duplicated.
    if (Dest == Source)
        return S_OK;
    VariantClear(Dest);
    if (Source->vt == VT_BSTR) {
        Dest->bstrVal = SysAllocStringLen(Source->bstrVal, SysStringLen(Source->bstrVal));
        // A null result for a null source is not a failure. On a real failure Dest keeps the
        // VT_EMPTY tag set by the clear, so it claims no string.
        if (Source->bstrVal && !Dest->bstrVal)
            return E_OUTOFMEMORY;
        Dest->vt = VT_BSTR;
        return S_OK;
    }
    *Dest = *Source;
    return S_OK;
}

VARIANT variantI4(std::int32_t Value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = Value;
    return v;
}

VARIANT variantR8(double Value)
{
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = Value;
    return v;
}

VARIANT variantBool(bool Value)
{
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = Value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT variantBstr(const QString& Text)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = toBSTR(Text);
    return v;
}

// Stores only the address: the variable must outlive the VARIANT.
VARIANT variantRef(std::int32_t* Value)
{
    VARIANT v;
    v.vt = VT_BYREF | VT_I4;
    v.plVal = Value;
    return v;
}

VARIANT variantRef(double* Value)
{
    VARIANT v;
    v.vt = VT_BYREF | VT_R8;
    v.pdblVal = Value;
    return v;
}

// The string stays the caller's, and clearing this VARIANT does not free it.
VARIANT variantRef(BSTR* Value)
{
    VARIANT v;
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = Value;
    return v;
}

VARIANT variantBoolRef(VARIANT_BOOL* Value)
{
    VARIANT v;
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = Value;
    return v;
}

namespace {

// The by-reference value read through its pointer; false for a null pointer or unknown type.
bool dereference(const VARIANT& In, VARIANT& Out)
{
    if (!(In.vt & VT_BYREF)) {
        // Copies the string pointer, not the string, so Out must not be cleared.
        Out = In;
        return true;
    }
    const VARTYPE base = In.vt & ~VT_BYREF;
    // The pointer members share one storage, so testing this one tests whichever is in use.
    if (!In.plVal)
        return false;
    Out.vt = base;
    switch (base) {
    case VT_I2:
        Out.iVal = *In.piVal;
        return true;
    case VT_I4:
    // Read like an integer here, but toR8() and toBstr() have no case for this tag and report a
    // mismatch.
    case VT_ERROR:
        Out.lVal = *In.plVal;
        return true;
    case VT_UI4:
        Out.ulVal = *In.pulVal;
        return true;
    case VT_R8:
        Out.dblVal = *In.pdblVal;
        return true;
    case VT_BOOL:
        Out.boolVal = *In.pboolVal;
        return true;
    case VT_BSTR:
        Out.bstrVal = *In.pbstrVal;
        return true;
    default:
        return false;
    }
}

// The whole trimmed text must be a number with a "." point: "1.5" passes, "1,5" and an empty text
// do not.
bool parseNumber(BSTR Text, double& Out)
{
    const QString text = fromBSTR(Text).trimmed();
    bool ok = false;
    Out = text.toDouble(&ok);
    return ok && std::isfinite(Out);
}

} // namespace

HRESULT toR8(const VARIANT& Value, double& Out)
{
    VARIANT v;
    if (!dereference(Value, v))
        return DISP_E_TYPEMISMATCH;
    switch (v.vt) {
    case VT_EMPTY:
        Out = 0;
        return S_OK;
    case VT_I2:
        Out = v.iVal;
        return S_OK;
    case VT_I4:
        Out = v.lVal;
        return S_OK;
    case VT_UI4:
        Out = v.ulVal;
        return S_OK;
    case VT_R8:
        Out = v.dblVal;
        return S_OK;
    case VT_BOOL:
        Out = v.boolVal ? -1 : 0;
        return S_OK;
    case VT_BSTR:
        return parseNumber(v.bstrVal, Out) ? S_OK : DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toI4(const VARIANT& Value, std::int32_t& Out)
{
    VARIANT v;
    if (!dereference(Value, v))
        return DISP_E_TYPEMISMATCH;
    // Integers skip the detour through double and the range check.
    if (v.vt == VT_I4) {
        Out = v.lVal;
        return S_OK;
    }
    double real = 0;
    const HRESULT result = toR8(v, real);
    if (FAILED(result))
        return result;
    // Rounds before the range check, halves to even in the default rounding mode: 2.5 gives 2, 3.5
    // gives 4, and 2147483647.4 still fits.
    real = std::nearbyint(real);
    // Written as a negated range test so that NaN, which fails both comparisons, ends as an
    // overflow instead of reaching the cast.
    if (!(real >= std::numeric_limits<std::int32_t>::min() && real <= std::numeric_limits<std::int32_t>::max()))
        return DISP_E_OVERFLOW;
    Out = static_cast<std::int32_t>(real);
    return S_OK;
}

HRESULT toBool(const VARIANT& Value, bool& Out)
{
    VARIANT v;
    if (!dereference(Value, v))
        return DISP_E_TYPEMISMATCH;
    // The two words are tried first; other texts must read as a number, so "2" is true and "yes"
    // is a mismatch.
    if (v.vt == VT_BSTR) {
        const QString text = fromBSTR(v.bstrVal).trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            Out = true;
            return S_OK;
        }
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            Out = false;
            return S_OK;
        }
    }
    double real = 0;
    const HRESULT result = toR8(v, real);
    if (FAILED(result))
        return result;
    Out = real != 0;
    return S_OK;
}

HRESULT toBstr(const VARIANT& Value, BSTR& Out)
{
    VARIANT v;
    if (!dereference(Value, v))
        return DISP_E_TYPEMISMATCH;
    QString text;
    switch (v.vt) {
    // An empty value becomes an empty text, not an error.
    case VT_EMPTY:
        break;
    case VT_BSTR:
        // Passing the length keeps null characters inside the string.
        Out = SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal));
        return S_OK;
    case VT_BOOL:
        text = v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case VT_I2:
        text = QString::number(v.iVal);
        break;
    case VT_I4:
        text = QString::number(v.lVal);
        break;
    case VT_UI4:
        text = QString::number(v.ulVal);
        break;
    case VT_R8:
        // Fifteen digits hide binary noise: 0.1 + 0.2 is written as 0.3.
        text = QString::number(v.dblVal, 'g', 15);
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    Out = toBSTR(text);
    return S_OK;
}

} // namespace zorvex::com
