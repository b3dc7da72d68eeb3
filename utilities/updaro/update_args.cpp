#include "utilities/updaro/update_args.h"

namespace zorvex {

TUpdateArguments TUpdateArguments::Parse(const QStringList& arguments)
{
    TUpdateArguments a;
    if (arguments.size() != ArgumentCount)
        return a;
    a.Valid = true;
    a.DownLoadURL = arguments[0];
    a.UpdateFile = arguments[1];
    bool ok = false;
    const int size = arguments[2].trimmed().toInt(&ok);
    a.UpdateFileSize = !ok ? DefaultSize : size < 0 ? UnlimitedSize : size;
    const int theme = arguments[3].trimmed().toInt(&ok);
    a.NewTheme = ok ? theme : DefaultTheme;
    a.ClassName = arguments[4];
    a.AppName = arguments[5];
    a.ProgName = arguments[6];
    return a;
}

} // namespace zorvex
