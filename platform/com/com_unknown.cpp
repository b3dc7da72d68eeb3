/*
 * Releases the strings of a failure record and keeps the last error text separately for each
 * thread.
 */
#include "platform/com/com_unknown.h"

namespace zorvex::com {

namespace {
thread_local QString lastError;
}

// The record is reset after freeing, so clearing it twice is harmless.
void clearExcepInfo(EXCEPINFO* Info)
{
    if (!Info)
        return;
    SysFreeString(Info->bstrSource);
    SysFreeString(Info->bstrDescription);
    SysFreeString(Info->bstrHelpFile);
    *Info = EXCEPINFO();
}

void setErrorDescription(const QString& Text)
{
    lastError = Text;
}

QString errorDescription()
{
    return lastError;
}

} // namespace zorvex::com
