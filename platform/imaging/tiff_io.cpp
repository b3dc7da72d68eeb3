/*
 * Lets libtiff read and write a TIFF in memory by serving its file callbacks from a Stream. The
 * same Stream is passed to the input/output callbacks and to the error handler, so position, size
 * and the last message belong to one handle. A null target marks reading, where the bytes come
 * from data; otherwise writes grow the target array. A written file needs finish() to learn
 * whether libtiff succeeded.
 */
#include "platform/imaging/tiff_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zorvex {

namespace {

using Stream = TiffMemoryFile::Stream;

tmsize_t readProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* s = static_cast<Stream*>(h);
    const char* base = s->target ? s->target->constData() : s->data;
    // A seek while reading may go past the end, which gives 0 bytes here. A request that crosses
    // the end is shortened: with size 100 and pos 90, asking for 20 copies 10.
    if (size < 0 || s->pos >= s->size)
        return 0;
    const qint64 n = std::min<qint64>(size, s->size - s->pos);
    std::memcpy(buf, base + s->pos, size_t(n));
    s->pos += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* s = static_cast<Stream*>(h);
    if (!s->target || size < 0)
        return -1;
    const qint64 end = s->pos + size;
    // Grows only when the write ends past the array, so rewriting earlier bytes keeps what follows
    // them.
    if (end > s->target->size())
        s->target->resize(end);
    std::memcpy(s->target->data() + s->pos, buf, size_t(size));
    s->pos = end;
    s->size = std::max(s->size, end);
    return size;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<Stream*>(h);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = s->size;
    const qint64 pos = base + qint64(offset);
    if (pos < 0)
        return toff_t(-1);
    s->pos = pos;
    // Seeking past the end of a target extends it at once, which keeps size equal to the array's
    // length.
    if (s->target && pos > s->size) {
        s->target->resize(pos);
        s->size = pos;
    }
    return toff_t(pos);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t h)
{
    return toff_t(static_cast<Stream*>(h)->size);
}

int mapProc(thandle_t h, void** base, toff_t* size)
{
    auto* s = static_cast<Stream*>(h);
    // Mapping is refused while writing because a resize can move the array's storage; libtiff then
    // uses the read and write callbacks.
    if (s->target)
        return 0;
    *base = const_cast<char*>(s->data);
    *size = toff_t(s->size);
    return 1;
}

void unmapProc(thandle_t, void*, toff_t) { }

int errorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* s = static_cast<Stream*>(user);
    s->error
        = module ? QString::fromUtf8(module) + QStringLiteral(": ") + QString::fromUtf8(text) : QString::fromUtf8(text);
    return 1;
}

int warningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

std::unique_ptr<TiffMemoryFile> TiffMemoryFile::open(
    std::unique_ptr<Stream> stream, const char* mode, qint64 maxSingleAlloc, QString* error)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (maxSingleAlloc > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(maxSingleAlloc));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, errorHandler, stream.get());
    TIFFOpenOptionsSetWarningHandlerExtR(opts, warningHandler, stream.get());
    TIFF* tif = TIFFClientOpenExt(
        "memory", mode, stream.get(), readProc, writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) {
        if (error)
            *error = stream->error;
        return nullptr;
    }
    std::unique_ptr<TiffMemoryFile> file(new TiffMemoryFile);
    // Only ownership moves; the Stream keeps its address, which libtiff already holds for its
    // callbacks.
    file->state_ = std::move(stream);
    file->tiff_ = tif;
    return file;
}

// The bytes are not copied: the array must outlive the handle and stay unchanged.
std::unique_ptr<TiffMemoryFile> TiffMemoryFile::openForReading(
    const QByteArray& bytes, qint64 maxSingleAlloc, QString* error)
{
    auto stream = std::make_unique<Stream>();
    stream->data = bytes.constData();
    stream->size = bytes.size();
    return open(std::move(stream), "r", maxSingleAlloc, error);
}

std::unique_ptr<TiffMemoryFile> TiffMemoryFile::openForWriting(QByteArray& target, QString* error)
{
    target.clear();
    auto stream = std::make_unique<Stream>();
    stream->target = &target;
    return open(std::move(stream), "w", 0, error);
}

bool TiffMemoryFile::finish()
{
    if (!tiff_)
        return false;
    // A recorded error counts as failure even if the flush succeeds. A second call finds no handle
    // and answers false.
    const bool ok = TIFFFlush(tiff_) == 1 && state_->error.isEmpty();
    TIFFClose(tiff_);
    tiff_ = nullptr;
    return ok;
}

TiffMemoryFile::~TiffMemoryFile()
{
    // Runs before state_ is destroyed, so callbacks made during the close still find their Stream.
    if (tiff_)
        TIFFClose(tiff_);
}

} // namespace zorvex
