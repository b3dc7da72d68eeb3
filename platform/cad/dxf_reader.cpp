// DXF files, ASCII or binary: their pairs handed to the builder.
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_reader_internal.h"

#include "platform/cad/cad_loader.h"
#include "platform/cad/dxf_pairs.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace zorvex::cad {

namespace {

using dxf_reading::Builder;

constexpr char BinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";

// The pairs of an ASCII DXF text, one by one: from the bytes in memory, or from a file read in
// pieces. The pieces of a file are kept while the pairs they hold may still be looked at (those of
// the object being read) and then reused for what follows, so that a large file costs a few pieces
// of memory, not its size.
class PairReader {
public:
    explicit PairReader(const QByteArray& bytes)
    {
        live_.push_back(Piece { nullptr, 0, size_t(bytes.size()) });
        memory_ = bytes.constData();
        eof_ = true;
    }

    explicit PairReader(QIODevice& file)
        : file_(&file)
    {
    }

    // The next pair's code and value lines (without their line ends) and where the pair begins;
    // false at the end of the text or when the text ends inside the pair.
    bool next(std::string_view& code, std::string_view& value, const char*& begin)
    {
        for (;;) {
            if (!live_.empty()) {
                const char* base = data(live_.back());
                const char* p = base + pos_;
                const char* stop = base + live_.back().size;
                const char* nl1 = p < stop ? static_cast<const char*>(std::memchr(p, '\n', size_t(stop - p))) : nullptr;
                const char* nl2
                    = nl1 ? static_cast<const char*>(std::memchr(nl1 + 1, '\n', size_t(stop - nl1 - 1))) : nullptr;
                if (nl2 || (eof_ && nl1 && nl1 + 1 < stop)) {
                    // A whole pair; at the end of the text its value may lack a line end.
                    const char* valueEnd = nl2 ? nl2 : stop;
                    code = line(p, nl1);
                    value = line(nl1 + 1, valueEnd);
                    begin = p;
                    pos_ = size_t((nl2 ? nl2 + 1 : stop) - base);
                    return true;
                }
                if (eof_)
                    return false;
            }
            if (!more())
                return false;
        }
    }

    // Pairs before `from` (a byte of a pair read) are not looked at again.
    void release(const char* from)
    {
        while (live_.size() > 1 && !holds(live_.front(), from)) {
            recycle(std::move(live_.front()));
            live_.pop_front();
        }
    }

private:
    // Small, as a reader of lines keeps its buffer: every page of a new piece is a page the
    // system must hand over first.
    static constexpr size_t PieceSize = 16 * 1024;
    struct Piece {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
        size_t size = 0;
    };

    const char* data(const Piece& piece) const { return piece.bytes ? piece.bytes.get() : memory_; }
    bool holds(const Piece& piece, const char* at) const { return at >= data(piece) && at < data(piece) + piece.size; }

    // Pieces of the usual size are kept for reuse; those grown for a long pair go.
    void recycle(Piece&& piece)
    {
        if (piece.capacity == PieceSize)
            spare_.push_back(std::move(piece));
    }

    static std::string_view line(const char* from, const char* to)
    {
        std::string_view l(from, size_t(to - from));
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        return l;
    }

    // Reads on into a new piece that starts with the unfinished pair; false when nothing is left.
    bool more()
    {
        if (!file_ || eof_)
            return false;
        const char* tail = live_.empty() ? nullptr : data(live_.back()) + pos_;
        const size_t tailSize = live_.empty() ? 0 : live_.back().size - pos_;
        Piece piece;
        const size_t want = std::max(PieceSize, 2 * tailSize);
        if (!spare_.empty() && spare_.back().capacity >= want) {
            piece = std::move(spare_.back());
            spare_.pop_back();
        } else {
            piece.bytes.reset(new char[want]);
            piece.capacity = want;
        }
        if (tailSize > 0)
            std::memcpy(piece.bytes.get(), tail, tailSize);
        piece.size = tailSize;
        while (piece.size < piece.capacity) {
            const qint64 got = file_->read(piece.bytes.get() + piece.size, qint64(piece.capacity - piece.size));
            if (got <= 0) {
                eof_ = true;
                break;
            }
            piece.size += size_t(got);
        }
        // The unfinished pair moved on whole: a piece that held nothing but its beginning (a pair
        // longer than a piece) is done with.
        const bool left = !live_.empty() && tail == data(live_.back());
        live_.push_back(std::move(piece));
        if (left) {
            recycle(std::move(live_[live_.size() - 2]));
            live_.erase(live_.end() - 2);
        }
        pos_ = 0;
        return true;
    }

    QIODevice* file_ = nullptr;
    const char* memory_ = nullptr;
    std::deque<Piece> live_;
    std::vector<Piece> spare_;
    size_t pos_ = 0; // in the newest piece
    bool eof_ = false;
};

// Hands the pairs of an ASCII DXF text to the builder.
void parseAscii(PairReader& reader, Builder& builder)
{
    std::string_view codeLine;
    std::string_view value;
    const char* pairStart = nullptr;
    int pairs = 0;
    while (reader.next(codeLine, value, pairStart)) {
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
        builder.raw(code, value);
        // A new object: the ones before it are done with.
        if (code == 0 || code == 9 || !builder.keepsPairs())
            reader.release(pairStart);
    }
    if (pairs == 0)
        throw CadLoadError(QStringLiteral("The file is not a DXF drawing."));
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
    if (isBinaryDxf(bytes)) {
        const QByteArray ascii = binaryDxfToAscii(bytes);
        std::unique_ptr<Builder> builder = std::make_unique<Builder>(doc, size_t(ascii.size()));
        PairReader reader(ascii);
        parseAscii(reader, *builder);
    } else {
        std::unique_ptr<Builder> builder = std::make_unique<Builder>(doc, size_t(bytes.size()));
        PairReader reader(bytes);
        parseAscii(reader, *builder);
    }
    return doc;
}

CadDocument readDxf(QIODevice& file)
{
    char head[sizeof(BinarySentinel) - 1] = {};
    if (file.peek(head, sizeof head) == qint64(sizeof head) && std::memcmp(head, BinarySentinel, sizeof head) == 0)
        return readDxf(file.readAll());
    CadDocument doc;
    std::unique_ptr<Builder> builder
        = std::make_unique<Builder>(doc, size_t(std::max<qint64>(0, file.bytesAvailable())));
    PairReader reader(file);
    parseAscii(reader, *builder);
    return doc;
}

} // namespace zorvex::cad
