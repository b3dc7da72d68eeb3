#pragma once

// Status numbers of the imaging layer. Every call answers one of them: 1 (and the other positive
// values) for success, 0 or a negative value for a failure.
//
// Sign rule, the same for the raster image, the PDF page image and the open dialog:
// - a status, as the layer returns it and as the image control keeps it, is 1 for success and
//   0 or negative for a failure (-10 file not found, -100002 no vector content, ...);
// - the image control's `LastError` property reads the status negated, so failures read positive
//   (10, 100002, 100003 + k for PDF library error k) and success reads -1;
// - status texts are looked up by the status itself, never by the negated value.
namespace zorvex::RasterStatus {

constexpr int Success = 1;
constexpr int Failure = 0;
constexpr int NoMemory = -1;
constexpr int NoBitmap = -2;
constexpr int FileWriteError = -5;
constexpr int FileReadError = -7;
constexpr int InvalidFilename = -8;
constexpr int FileFormatError = -9;
constexpr int FileNotFound = -10;
constexpr int InvalidParameter = -13;
constexpr int FileOpenError = -14;
constexpr int UnknownCompression = -15;
constexpr int FeatureNotSupported = -16;
constexpr int BitsPerPixelError = -27;
constexpr int InvalidImageDimensions = -44;
constexpr int UserAbort = -100;
constexpr int Exception = -284;
constexpr int PageNotFound = -310;

// A file format whose reader this build does not have: "<name> Filter missing".
constexpr int WmfFilterMissing = -349;
constexpr int CmpFilterMissing = -356;
constexpr int PdfFilterMissing = -358;
constexpr int CgmFilterMissing = -1543;
constexpr int DwfFilterMissing = -1548;
constexpr int DwgFilterMissing = -1549;
constexpr int EpsFilterMissing = -1550;

inline bool succeeded(int status)
{
    return status > 0;
}

} // namespace zorvex::RasterStatus
