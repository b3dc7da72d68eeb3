#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

#include <tiffio.h>

namespace zorvex {

// A libtiff handle on a file held in memory: read from a byte array, or written into one (the
// caller then writes the bytes out safely). libtiff's messages go to the handle, never to stderr.
class TiffMemoryFile {
public:
    // Null when the bytes are not a TIFF libtiff can open. maxSingleAlloc caps every single
    // allocation libtiff makes for this handle.
    static std::unique_ptr<TiffMemoryFile> openForReading(
        const QByteArray& bytes, qint64 maxSingleAlloc, QString* error = nullptr);
    static std::unique_ptr<TiffMemoryFile> openForWriting(QByteArray& target, QString* error = nullptr);

    ~TiffMemoryFile();
    TiffMemoryFile(const TiffMemoryFile&) = delete;
    TiffMemoryFile& operator=(const TiffMemoryFile&) = delete;

    TIFF* tiff() const { return tiff_; }
    // The last error libtiff reported on this handle.
    const QString& lastError() const { return state_->error; }
    void clearError() { state_->error.clear(); }
    // Flushes and closes a handle opened for writing; false when libtiff failed.
    bool finish();

    struct Stream {
        const char* data = nullptr;
        QByteArray* target = nullptr;
        qint64 size = 0;
        qint64 pos = 0;
        QString error;
    };

private:
    TiffMemoryFile() = default;
    static std::unique_ptr<TiffMemoryFile> open(
        std::unique_ptr<Stream> stream, const char* mode, qint64 maxSingleAlloc, QString* error);

    std::unique_ptr<Stream> state_;
    TIFF* tiff_ = nullptr;
};

} // namespace zorvex
