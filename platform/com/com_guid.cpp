/*
 * Converts identifiers to and from their braced text and defines the well-known interface
 * identifiers through that same parser. The first three groups are numbers, while the last two are
 * eight single bytes in written order.
 */
#include "platform/com/com_guid.h"

#include <cstdlib>

namespace zorvex::com {

QString guidToString(const GUID& Id)
{
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(Id.Data1, 8, 16, QLatin1Char('0'))
                       .arg(Id.Data2, 4, 16, QLatin1Char('0'))
                       .arg(Id.Data3, 4, 16, QLatin1Char('0'));
    // The dash after the second byte splits the eight bytes into groups of 4 and 12 digits.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            text += u'-';
        text += QStringLiteral("%1").arg(Id.Data4[i], 2, 16, QLatin1Char('0'));
    }
    text += u'}';
    return text.toUpper();
}

std::optional<GUID> guidFromString(const QString& Text)
{
    // {8-4-4-4-12}
    if (Text.size() != 38 || Text.front() != u'{' || Text.back() != u'}')
        return std::nullopt;
    const QString body = Text.mid(1, 36);
    for (int i = 0; i < 36; ++i) {
        const QChar c = body[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (c == u'-'))
            return std::nullopt;
        // With every character checked here, the conversions below cannot fail and need no success
        // flag.
        if (!dash && !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    GUID id;
    id.Data1 = body.mid(0, 8).toUInt(nullptr, 16);
    id.Data2 = static_cast<std::uint16_t>(body.mid(9, 4).toUInt(nullptr, 16));
    id.Data3 = static_cast<std::uint16_t>(body.mid(14, 4).toUInt(nullptr, 16));
    // Joining the last two groups gives 16 digits, so byte i starts at digit 2 * i.
    const QString tail = body.mid(19, 4) + body.mid(24, 12);
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = static_cast<std::uint8_t>(tail.mid(i * 2, 2).toUInt(nullptr, 16));
    return id;
}

GUID makeGuid(const char* Text)
{
    const std::optional<GUID> id = guidFromString(QString::fromLatin1(Text));
    // A malformed constant ends the process; for those below that happens during static
    // initialisation.
    if (!id)
        std::abort();
    return *id;
}

const IID IID_NULL {};
const IID IID_IUnknown = makeGuid("{00000000-0000-0000-C000-000000000046}");
const IID IID_IDispatch = makeGuid("{00020400-0000-0000-C000-000000000046}");
const IID IID_IClassFactory = makeGuid("{00000001-0000-0000-C000-000000000046}");

} // namespace zorvex::com
