// Writes the blank sheets into the folder named on the command line (the build puts them beside
// the control's library, where its help file is looked for).
#include "takeoff_windows/blank_sheets.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zorvex-blank-sheets FOLDER\n");
        return 2;
    }
    if (!zorvex::WriteBlankSheetFiles(args[1])) {
        std::fprintf(stderr, "zorvex-blank-sheets: cannot write the blank sheets into %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
