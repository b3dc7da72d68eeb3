// DXF files, ASCII or binary: their pairs fed to the builder and to libdxflib.
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_reader_internal.h"

#include "platform/cad/cad_loader.h"
#include "platform/cad/dxf_pairs.h"

#include <dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <memory>
#include <string_view>

namespace zorvex::cad {

namespace {

using dxf_reading::Builder;

constexpr char BinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";

// Hands libdxflib one pair at a time out of the text already in memory. Its group processing
// reads the code and value its reader left in the parser, so pairs go through that reader.
class PairBuffer : public std::streambuf {
public:
    void set(const char* begin, const char* end)
    {
        char* b = const_cast<char*>(begin);
        setg(b, b, const_cast<char*>(end));
    }
};

// Feeds the pairs of an ASCII DXF text to the builder and to libdxflib.
void parseAscii(const QByteArray& bytes, Builder& builder)
{
    DL_Dxf dxf;
    PairBuffer buffer;
    std::istream stream(&buffer);
    auto feed = [&](const char* begin, const char* end) {
        buffer.set(begin, end);
        stream.clear();
        dxf.readDxfGroups(stream, &builder);
    };
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    auto nextLine = [&](std::string_view& line) {
        if (p >= end)
            return false;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        line = std::string_view(p, size_t(stop - p));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        p = nl ? nl + 1 : end;
        return true;
    };
    std::string_view codeLine;
    std::string_view value;
    int pairs = 0;
    while (nextLine(codeLine)) {
        const char* pairStart = codeLine.data();
        if (!nextLine(value))
            break;
        int code = -1;
        std::string_view c = dxfTrimmed(codeLine);
        auto r = std::from_chars(c.data(), c.data() + c.size(), code);
        if (r.ec != std::errc() || r.ptr != c.data() + c.size()) {
            if (pairs == 0)
                throw CadLoadError(QStringLiteral("The file is not a DXF drawing."));
            break; // damaged from here on: keep what was read
        }
        ++pairs;
        if (code < 0 || code > 1071)
            continue;
        if (code != 1 && code != 3)
            value = dxfTrimmed(value);
        if (code == 0 && value == "EOF")
            break;
        if (builder.raw(code, value, size_t(end - p)) && p[-1] == '\n')
            feed(pairStart, p);
    }
    if (pairs == 0)
        throw CadLoadError(QStringLiteral("The file is not a DXF drawing."));
    // Let libdxflib finish the last object.
    static const char eof[] = "0\nEOF\n";
    if (builder.raw(0, "EOF", 0))
        feed(eof, eof + sizeof(eof) - 1);
    builder.finish();
}

enum class BinType { String, Real, Int16, Int32, Int64, Bool, Bytes };

BinType binaryType(int code)
{
    if (code >= 10 && code <= 59)
        return BinType::Real;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289)
        || (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return BinType::Int16;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) || code == 1071)
        return BinType::Int32;
    if (code >= 160 && code <= 169)
        return BinType::Int64;
    if ((code >= 110 && code <= 149) || (code >= 210 && code <= 239) || (code >= 460 && code <= 469)
        || (code >= 1010 && code <= 1059))
        return BinType::Real;
    if (code >= 290 && code <= 299)
        return BinType::Bool;
    if ((code >= 310 && code <= 319) || code == 1004)
        return BinType::Bytes;
    return BinType::String;
}

} // namespace

bool isBinaryDxf(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray(BinarySentinel, int(sizeof(BinarySentinel) - 1)));
}

QByteArray binaryDxfToAscii(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    size_t pos = sizeof(BinarySentinel); // sentinel and its NUL
    if (size < pos + 2)
        throw CadLoadError(QStringLiteral("The binary DXF file is empty."));
    // Releases before 13 wrote one-byte group codes; the first group is code 0 "SECTION".
    const bool wideCodes = data[pos] == 0 && data[pos + 1] == 0;
    QByteArray out;
    out.reserve(int(std::min<size_t>(size * 3, 1u << 30)));
    auto need = [&](size_t n) {
        if (pos + n > size)
            throw CadLoadError(QStringLiteral("The binary DXF file ends inside a group."));
    };
    auto le = [&](size_t n) {
        need(n);
        unsigned long long v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<unsigned long long>(data[pos + i]) << (8 * i);
        pos += n;
        return v;
    };
    while (pos < size) {
        int code;
        if (wideCodes) {
            code = int(le(2));
        } else {
            code = int(le(1));
            if (code == 255)
                code = int(le(2));
        }
        out += QByteArray::number(code);
        out += '\n';
        switch (binaryType(code)) {
        case BinType::String: {
            const void* nul = std::memchr(data + pos, 0, size - pos);
            if (!nul)
                throw CadLoadError(QStringLiteral("The binary DXF file ends inside a group."));
            size_t len = size_t(static_cast<const unsigned char*>(nul) - (data + pos));
            QByteArray s(reinterpret_cast<const char*>(data + pos), int(len));
            s.replace('\n', ' ');
            out += s;
            pos += len + 1;
            if (code == 0 && s == "EOF") {
                out += '\n';
                return out;
            }
            break;
        }
        case BinType::Real: {
            unsigned long long v = le(8);
            double d;
            std::memcpy(&d, &v, sizeof d);
            out += QByteArray::number(std::isfinite(d) ? d : 0.0, 'g', 17);
            break;
        }
        case BinType::Int16:
            out += QByteArray::number(int(static_cast<std::int16_t>(le(2))));
            break;
        case BinType::Int32:
            out += QByteArray::number(static_cast<std::int32_t>(le(4)));
            break;
        case BinType::Int64:
            out += QByteArray::number(static_cast<qint64>(le(8)));
            break;
        case BinType::Bool:
            out += QByteArray::number(int(le(1)));
            break;
        case BinType::Bytes: {
            size_t len = size_t(le(1));
            need(len);
            out += QByteArray(reinterpret_cast<const char*>(data + pos), int(len)).toHex().toUpper();
            pos += len;
            break;
        }
        }
        out += '\n';
    }
    return out;
}

CadDocument readDxf(const QByteArray& bytes)
{
    CadDocument doc;
    std::unique_ptr<Builder> builder = std::make_unique<Builder>(doc);
    if (isBinaryDxf(bytes))
        parseAscii(binaryDxfToAscii(bytes), *builder);
    else
        parseAscii(bytes, *builder);
    return doc;
}

} // namespace zorvex::cad
