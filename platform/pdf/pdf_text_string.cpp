#include "platform/pdf/pdf_text_string.h"

#include <QStringDecoder>

#include <array>

namespace zorvex {

namespace {

// PDFDocEncoding where it differs from Latin-1: 0x18..0x1F are spacing accents, 0x80..0xA0
// typographic signs and letters. The three codes it leaves undefined (0x7F, 0x9F, 0xAD) keep
// their Latin-1 meaning, so that nothing read is dropped.
constexpr std::array<char16_t, 8> kAccents = { 0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC };
constexpr std::array<char16_t, 33> kHigh = { 0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
    0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152,
    0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x009F, 0x20AC };

char16_t pdfDocCharacter(unsigned char c)
{
    if (c >= 0x18 && c <= 0x1F)
        return kAccents[c - 0x18];
    if (c >= 0x80 && c <= 0xA0)
        return kHigh[c - 0x80];
    return c;
}

bool startsWith(std::string_view bytes, unsigned char a, unsigned char b)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == a && static_cast<unsigned char>(bytes[1]) == b;
}

bool utf8Mark(std::string_view bytes)
{
    return bytes.size() >= 3 && startsWith(bytes, 0xEF, 0xBB) && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

QString utf16(std::string_view bytes, bool bigEndian)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() / 2));
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        text.append(QChar(static_cast<char16_t>((hi << 8) | lo)));
    }
    return text;
}

} // namespace

bool pdfTextHasByteOrderMark(std::string_view bytes)
{
    return (bytes.size() > 2 && (startsWith(bytes, 0xFE, 0xFF) || startsWith(bytes, 0xFF, 0xFE)))
        || (bytes.size() > 3 && utf8Mark(bytes));
}

QString pdfTextString(std::string_view bytes)
{
    QString text;
    if (startsWith(bytes, 0xFE, 0xFF) || startsWith(bytes, 0xFF, 0xFE)) {
        text = utf16(bytes.substr(2), static_cast<unsigned char>(bytes[0]) == 0xFE);
    } else if (utf8Mark(bytes)) {
        bytes.remove_prefix(3);
        QStringDecoder decode(QStringDecoder::Utf8);
        text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    } else {
        text.reserve(static_cast<qsizetype>(bytes.size()));
        for (const char c : bytes)
            text.append(QChar(pdfDocCharacter(static_cast<unsigned char>(c))));
    }
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isNull())
        --end;
    text.truncate(end);
    return text;
}

std::string pdfTextStringUtf8(std::string_view bytes)
{
    return pdfTextString(bytes).toStdString();
}

} // namespace zorvex
