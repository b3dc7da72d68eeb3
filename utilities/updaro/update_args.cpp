/*
 * Turns the updater's seven positional arguments into typed fields and finds words that look like
 * options. Parse and UnknownOption share no state: the first never rejects an option, so a caller
 * that wants options refused has to ask the second.
 */
#include "utilities/updaro/update_args.h"

namespace zorvex {

TUpdateArguments TUpdateArguments::Parse(const QStringList& arguments)
{
    TUpdateArguments a;
    // With any other count the result keeps Valid false and the defaults; no argument is read, so
    // the indexing below stays in range.
    if (arguments.size() != ArgumentCount)
        return a;
    a.Valid = true;
    a.DownLoadURL = arguments[0];
    a.UpdateFile = arguments[1];
    bool ok = false;
    const int size = arguments[2].trimmed().toInt(&ok);
    // Text that is no int gives 1000 and a negative number gives the unlimited size: "abc" becomes
    // 1000, "-1" becomes 0x1FFFFFFF and "0" stays 0.
    a.UpdateFileSize = !ok ? DefaultSize : size < 0 ? UnlimitedSize : size;
    const int theme = arguments[3].trimmed().toInt(&ok);
    a.NewTheme = ok ? theme : DefaultTheme;
    a.ClassName = arguments[4];
    a.AppName = arguments[5];
    a.ProgName = arguments[6];
    return a;
}

QString TUpdateArguments::UnknownOption(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // A lone "-" is too short to be an option and passes as a value.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            continue;
        bool number = false;
        // A number with a minus sign is a value, but only if it fits an int: "-1" passes, while
        // "-99999999999" is reported as an option.
        argument.toInt(&number);
        if (!number) {
            QString name = argument;
            while (name.startsWith(QLatin1Char('-')))
                name.remove(0, 1);
            // "--help" gives "help". An argument of dashes alone, such as "--", is returned whole,
            // because an empty answer would mean that no option was found.
            return name.isEmpty() ? argument : name;
        }
    }
    return QString();
}

QString TUpdateArguments::Usage()
{
    return QStringLiteral(
        "Usage: Updaro UPDATE FILE SIZE THEME HOST PRODUCT HOST-PROGRAM\n"
        "\n"
        "Asks the host program to close, downloads the update and its signature (UPDATE + \".sig\"),\n"
        "checks the signature against the public key file and starts the checked update through\n"
        "pkexec. Settings: Kelvane/Common/Updaro.ini under the local data folder, section \"Updaro\":\n"
        "\"Server\" (a web address, http or https, not a folder), \"Public Key File\", \"User Name\" and\n"
        "\"Password\".\n"
        "\n"
        "  UPDATE        the update's path on the server, or its whole http or https address\n"
        "  FILE          where a copy of the update is kept\n"
        "  SIZE          the progress bar's length in blocks of 1024 bytes (negative: no bound)\n"
        "  THEME         the window's theme number (10 to 23; 20 is Windows 10)\n"
        "  HOST          the name the host program listens under (\"zorvex-host\" for ours)\n"
        "  PRODUCT       the product's name, shown in the caption\n"
        "  HOST-PROGRAM  the host program's name, shown in the messages\n"
        "  -h, --help    shows this text\n"
        "\n"
        "pkexec is waited for, the window hidden meanwhile: as it runs the update in its own place,\n"
        "Updaro ends when the update's installer does. Exit code 0 once the checked update has been\n"
        "started; 1 when it was not (a download error, a signature refused, a cancel, pkexec refusing\n"
        "it or unable to run it). Given any other number of arguments, the window closes at once with\n"
        "exit code 0.\n");
}

} // namespace zorvex
