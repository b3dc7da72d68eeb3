#pragma once

#include <QString>
#include <QStringList>

namespace zorvex {

// The updater's command line: exactly seven positional arguments.
struct TUpdateArguments {
    static constexpr int ArgumentCount = 7;
    static constexpr int DefaultSize = 1000;
    static constexpr int UnlimitedSize = 0x1FFFFFFF;
    static constexpr int DefaultTheme = 20;

    bool Valid = false;
    QString DownLoadURL;
    QString UpdateFile;
    int UpdateFileSize = DefaultSize;
    int NewTheme = DefaultTheme;
    QString ClassName;
    QString AppName;
    QString ProgName;

    // arguments without the program's own name.
    static TUpdateArguments Parse(const QStringList& arguments);
    // The first argument written as an option ("-x", "--x"; a negative size is a value), without
    // its dashes; empty when there is none.
    static QString UnknownOption(const QStringList& arguments);
    static QString Usage();
};

} // namespace zorvex
