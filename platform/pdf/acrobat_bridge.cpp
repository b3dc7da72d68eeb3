/*
 * Judges from registry strings whether an Acrobat installation could be automated, and supplies a
 * bridge whose calls all report failure or emptiness. The two parsing functions do real work and
 * do not depend on the bridge, which keeps no state.
 */
#include "platform/pdf/acrobat_bridge.h"

namespace zorvex {

double acrobatVersion(const QString& curVerClassName)
{
    const qsizetype dot = curVerClassName.lastIndexOf(QLatin1Char('.'));
    const QString text = dot < 0 ? QStringLiteral("0") : curVerClassName.mid(dot + 1);
    // The match is case-sensitive. 600 puts DC above numbered versions, so it passes the minimum
    // of 7 below.
    if (text == QLatin1String("DC"))
        return 600;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0;
}

bool acrobatRegistrationUsable(const QString& curVerClassName, const QString& openCommand, const QString& openCommand7)
{
    // Must stay lower case, because both commands are lowered before the search.
    const QLatin1String exe("acrobat.exe");
    return acrobatVersion(curVerClassName) >= 7
        && (openCommand.toLower().contains(exe) || openCommand7.toLower().contains(exe));
}

AcrobatBridge::AcrobatBridge() = default;
AcrobatBridge::~AcrobatBridge() = default;

bool AcrobatBridge::CreateTest()
{
    return false;
}

bool AcrobatBridge::Open(const QString&)
{
    return false;
}

void AcrobatBridge::Close() { }

bool AcrobatBridge::IsOpen() const
{
    return false;
}

int AcrobatBridge::PageCount() const
{
    return 0;
}

bool AcrobatBridge::AcquirePage(int)
{
    return false;
}

void AcrobatBridge::ReleasePage() { }

bool AcrobatBridge::HasPage() const
{
    return false;
}

QSizeF AcrobatBridge::PageSize() const
{
    // A negative size is invalid in Qt, so it cannot pass for a real page.
    return QSizeF(-1, -1);
}

bool AcrobatBridge::CopyPage(const QRect&, int, QImage&)
{
    return false;
}

} // namespace zorvex
