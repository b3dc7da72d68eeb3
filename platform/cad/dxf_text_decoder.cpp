/*
 * Turns the raw bytes of a drawing's strings into QString. setVersion and setCodePage settle how
 * bytes are read and belong before decode, which uses whatever they last set. Pure ASCII is copied
 * over; other bytes are tried as UTF-8 unless the version is below 1021, and then read in the code
 * page, with Windows-1252 standing in for an unknown one. Character escapes are replaced last.
 * Converters can carry state from one call to the next, so each is reset before use.
 */
#include "platform/cad/dxf_text_decoder.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

namespace zorvex::cad {

namespace {

// Korean Johab has no converter in Qt or ICU; its Hangul is arithmetic and its symbols and Hanja
// move by rows onto KS X 1001 (Wansung).
constexpr char JohabName[] = "Johab";

QString wansung(unsigned char lead, unsigned char trail)
{
    thread_local QStringDecoder decoder("windows-949");
    decoder.resetState();
    const char bytes[2] = { char(lead), char(trail) };
    return decoder(QByteArrayView(bytes, 2));
}

// One Johab character of two bytes; the replacement character when the pair stands for none.
QString johabPair(unsigned char lead, unsigned char trail)
{
    const unsigned code = (unsigned(lead) << 8) | trail;
    if (lead >= 0x84 && lead <= 0xD3) {
        // Bit fields: initial consonant, vowel, final consonant; 1 (2 for the vowel) is "none".
        static constexpr std::array<int, 32> initials = { -1, -2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
            16, 17, 18, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
        static constexpr std::array<int, 32> vowels = { -1, -1, -2, 0, 1, 2, 3, 4, -1, -1, 5, 6, 7, 8, 9, 10, -1, -1,
            11, 12, 13, 14, 15, 16, -1, -1, 17, 18, 19, 20, -1, -1 };
        static constexpr std::array<int, 32> finals = { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
            -1, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, -1 };
        static constexpr std::array<char16_t, 19> initialJamo = { 0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139,
            0x3141, 0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E };
        // Below the top bit lie three fields of five bits: 0x8861 gives 2, 3 and 1, which the
        // tables turn into 0, 0 and 0. In the tables -1 is an invalid field and -2 an absent
        // letter; an absent final is 0, as the syllable formula counts it.
        const int i = initials[(code >> 10) & 31];
        const int v = vowels[(code >> 5) & 31];
        const int f = finals[code & 31];
        // Unicode orders syllables by initial, then by 21 vowels, then by 28 finals including
        // none: 0x8861 gives U+AC00, and 0x8862, with final 1, gives U+AC01.
        if (i >= 0 && v >= 0 && f >= 0)
            return QString(QChar(char16_t(0xAC00 + (i * 21 + v) * 28 + f)));
        // A consonant standing alone: 0x8841 gives U+3131.
        if (i >= 0 && v == -2 && f == 0)
            return QString(QChar(initialJamo[size_t(i)]));
        // A vowel standing alone: 0x8461 gives U+314F. A final without the other two matches no
        // case and becomes the replacement character.
        if (i == -2 && v >= 0 && f == 0)
            return QString(QChar(char16_t(0x314F + v)));
        return QString(QChar::ReplacementCharacter);
    }
    const bool lowTrail = trail >= 0x31 && trail <= 0x7E;
    const bool highTrail = trail >= 0x91 && trail <= 0xFE;
    int row = -1;
    // Two target rows per lead byte, so 0xDA starts at row 0xA3. Lead 0xDF lies between the two
    // ranges and leaves the row at -1.
    if (lead >= 0xD9 && lead <= 0xDE)
        row = 0xA1 + (lead - 0xD9) * 2;
    else if (lead >= 0xE0 && lead <= 0xF9)
        row = 0xCA + (lead - 0xE0) * 2;
    if (row < 0 || (!lowTrail && !highTrail))
        return QString(QChar::ReplacementCharacter);
    // Each lead byte holds two rows of 94: trails 0x31..0x7E, then 0x91..0xFE.
    const int t = lowTrail ? trail - 0x31 : trail - 0x91 + 78;
    // Trail 0xA0 gives t = 93, the last cell (0xFE) of the first row; trail 0xA1 gives 94, the
    // first cell (0xA1) of the next.
    return t < 94 ? wansung(static_cast<unsigned char>(row), static_cast<unsigned char>(0xA1 + t))
                  : wansung(static_cast<unsigned char>(row + 1), static_cast<unsigned char>(0xA1 + t - 94));
}

QString johabText(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += QLatin1Char(char(b));
        } else if (b >= 0x84 && i + 1 < bytes.size()) {
            out += johabPair(b, static_cast<unsigned char>(bytes[i + 1]));
            ++i;
        } else {
            // A byte from 0x80 to 0x83, or a lead byte at the very end, uses up one byte; an
            // invalid pair above uses up two.
            out += QChar::ReplacementCharacter;
        }
    }
    return out;
}

// The converter name of a $DWGCODEPAGE value; empty when the value names none we know.
std::string converterName(std::string name)
{
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }), name.end());
    static const std::pair<const char*, const char*> named[] = {
        { "ASCII", "windows-1252" },
        { "ANSI_932", "windows-31j" },
        { "DOS932", "windows-31j" },
        { "ANSI_936", "GBK" },
        { "GB2312", "GBK" },
        { "ANSI_949", "windows-949" },
        { "KSC5601", "windows-949" },
        { "ANSI_950", "windows-950" },
        { "BIG5", "windows-950" },
        { "ANSI_1361", JohabName },
        { "JOHAB", JohabName },
        { "MACINTOSH", "macintosh" },
        { "UTF8", "UTF-8" },
        { "UTF-8", "UTF-8" },
    };
    // The table must come before the prefix rules, which would turn "ANSI_932" into "windows-932".
    for (const auto& [key, value] : named)
        if (name == key)
            return value;
    auto digitsAfter = [&](const char* prefix) -> std::string {
        const std::string p(prefix);
        if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0)
            return {};
        const std::string rest = name.substr(p.size());
        return std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })
            ? rest
            : std::string();
    };
    // The number is not checked here: "DOS850" becomes "IBM850", and setCodePage finds out whether
    // such a converter exists.
    if (std::string n = digitsAfter("ANSI_"); !n.empty())
        return "windows-" + n;
    if (std::string n = digitsAfter("DOS"); !n.empty())
        return "IBM" + n;
    if (std::string n = digitsAfter("ISO8859-"); !n.empty())
        return "ISO-8859-" + n;
    if (std::string n = digitsAfter("ISO8859_"); !n.empty())
        return "ISO-8859-" + n;
    return {};
}

bool isAscii(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The four hex digits at `at`, or -1.
int fourHex(const QString& text, qsizetype at)
{
    // Keeps the loop from indexing past the end. Four digits give at most 0xFFFF, so -1 cannot be
    // mistaken for a code.
    if (at + 4 > text.size())
        return -1;
    int v = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const int h = hexValue(text[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// Windows-1252, the page most drawings state or imply, decoded here: opening a converter for it
// costs more than reading a whole small drawing. Bytes the page leaves free stand for the control
// characters of the same number, as the converters have them.
QString windows1252(std::string_view bytes)
{
    static constexpr std::array<char16_t, 32> high = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* to = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *to++ = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return out;
}

} // namespace

struct DxfTextDecoder::Private {
    enum class Version { Unstated, CodePage, Utf8 };
    Version version = Version::Unstated;
    std::string pageName = "windows-1252";
    bool johab = false;
    QString unknownPage;
    // Any page but Windows-1252 and Johab.
    std::optional<QStringDecoder> page;
    // Stateless makes a sequence cut off at the end of a string an error, which asUtf8 relies on,
    // instead of holding it for the next call.
    QStringDecoder utf8 { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };

    QString inPage(std::string_view bytes)
    {
        // Johab has to be asked first: `page` is empty for it too, and would otherwise mean
        // Windows-1252.
        if (johab)
            return johabText(bytes);
        if (!page)
            return windows1252(bytes);
        page->resetState();
        return (*page)(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    std::optional<QString> asUtf8(std::string_view bytes)
    {
        utf8.resetState();
        // The decoder runs only when its result is converted to QString. With `auto` here,
        // hasError would be asked before anything was decoded.
        QString s = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (utf8.hasError())
            return std::nullopt;
        return s;
    }
};

DxfTextDecoder::DxfTextDecoder()
    : d_(std::make_unique<Private>())
{
}

DxfTextDecoder::~DxfTextDecoder() = default;

// Reads the first six characters: "AC1015" selects the code page, "AC1021" UTF-8. A shorter value,
// another prefix or a non-digit among the four sets the version back to Unstated.
void DxfTextDecoder::setVersion(std::string_view acadVersion)
{
    // "AC1021" and later; the digits compare as a number.
    int number = -1;
    if (acadVersion.size() >= 6 && (acadVersion[0] == 'A' || acadVersion[0] == 'a')
        && (acadVersion[1] == 'C' || acadVersion[1] == 'c')) {
        number = 0;
        for (size_t i = 2; i < acadVersion.size() && i < 6; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(acadVersion[i]))) {
                number = -1;
                break;
            }
            number = number * 10 + (acadVersion[i] - '0');
        }
    }
    if (number < 0)
        d_->version = Private::Version::Unstated;
    else
        d_->version = number >= 1021 ? Private::Version::Utf8 : Private::Version::CodePage;
}

void DxfTextDecoder::setCodePage(std::string_view dwgCodePage)
{
    std::string stated(dwgCodePage);
    // converterName drops only spaces and tabs, so a carriage return left at the end would keep
    // the name from matching.
    while (!stated.empty() && std::isspace(static_cast<unsigned char>(stated.back())))
        stated.pop_back();
    const std::string name = converterName(stated);
    // Cleared before the lookup, so that an unknown name falls back to Windows-1252 and not to the
    // page of an earlier call.
    d_->unknownPage.clear();
    d_->johab = name == JohabName;
    d_->page.reset();
    d_->pageName = "windows-1252";
    if (d_->johab || name == "windows-1252") {
        d_->pageName = name;
        return;
    }
    QStringDecoder page(name.empty() ? "" : name.c_str());
    if (name.empty() || !page.isValid()) {
        if (!stated.empty())
            d_->unknownPage = QString::fromLatin1(stated.data(), qsizetype(stated.size()));
        return;
    }
    d_->pageName = name;
    d_->page.emplace(std::move(page));
}

QString DxfTextDecoder::decodeBytes(std::string_view bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    // Invalid UTF-8 falls through to the page, even for a UTF-8 version. Bytes C3 A9 read as one
    // character, U+00E9, here, but as two in Windows-1252 when the version is CodePage.
    if (d_->version != Private::Version::CodePage)
        if (std::optional<QString> s = d_->asUtf8(bytes))
            return *s;
    return d_->inPage(bytes);
}

QString DxfTextDecoder::decode(std::string_view bytes)
{
    // Bytes must become characters before backslashes are looked for: in Shift-JIS the second byte
    // of a character can be 0x5C, as in 0x95 0x5C.
    QString s = decodeBytes(bytes);
    return s.contains(QLatin1Char('\\')) ? decodeCharacterEscapes(s) : s;
}

// Version and page are weighed here and not in the setters, so those may be called in either
// order. A blank code page value gives no note.
QString DxfTextDecoder::note() const
{
    if (d_->unknownPage.isEmpty() || d_->version == Private::Version::Utf8)
        return {};
    return QStringLiteral("Code page %1 is not known: texts were read as Windows-1252.").arg(d_->unknownPage);
}

QString decodeMultiByteEscape(int page, unsigned code)
{
    if (page == 4)
        return johabPair(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF));
    static constexpr const char* pages[] = { nullptr, "windows-31j", "windows-950", "windows-949", nullptr, "GBK" };
    if (page < 1 || page > 5 || !pages[page])
        return {};
    thread_local std::array<std::optional<QStringDecoder>, 6> decoders;
    std::optional<QStringDecoder>& decoder = decoders[size_t(page)];
    if (!decoder)
        decoder.emplace(pages[page]);
    decoder->resetState();
    // High byte first: "\M+182A0" asks page 1 for the bytes 0x82 0xA0.
    const char bytes[2] = { char(code >> 8), char(code & 0xFF) };
    // A code below 0x100 is a single byte.
    return code < 0x100 ? (*decoder)(QByteArrayView(bytes + 1, 1)) : (*decoder)(QByteArrayView(bytes, 2));
}

// `at` stands on the backslash. On success the character is appended and `at` moves to the last
// character of the escape, so the caller's loop increment steps past it: 6 on for "\U+00B0", 7 for
// "\M+182A0". On failure neither `at` nor `out` changes.
bool readCharacterEscape(const QString& text, qsizetype& at, QString& out)
{
    if (at + 2 >= text.size() || text[at] != QLatin1Char('\\') || text[at + 2] != QLatin1Char('+'))
        return false;
    const QChar kind = text[at + 1].toUpper();
    if (kind == QLatin1Char('U')) {
        const int code = fourHex(text, at + 3);
        if (code < 0)
            return false;
        // One UTF-16 unit per escape; a character beyond U+FFFF takes two escapes in a row, whose
        // surrogates join in `out`.
        out += QChar(char16_t(code));
        at += 6;
        return true;
    }
    if (kind == QLatin1Char('M') && at + 3 < text.size()) {
        const int page = text[at + 3].digitValue();
        const int code = fourHex(text, at + 4);
        if (page < 1 || code < 0)
            return false;
        const QString decoded = decodeMultiByteEscape(page, unsigned(code));
        if (decoded.isEmpty())
            return false;
        out += decoded;
        at += 7;
        return true;
    }
    return false;
}

// Backslashes that start no character escape are kept, so mtext codes such as "\P" survive for
// plainMText and mtextContent to interpret.
QString decodeCharacterEscapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != QLatin1Char('\\') || !readCharacterEscape(text, i, out))
            out += text[i];
    return out;
}

} // namespace zorvex::cad
