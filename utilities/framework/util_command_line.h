#pragma once

#include "utilities/framework/util_adv.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace zorvex {

class TfrmUtil_Base;

// A batch program's command line: --source <file or folder>, --target <folder>, --format <name>
// (programs that offer one), --run to start the run at once and --answer yes|no, the answer given
// to every question the run asks (no by default: keep existing files, stop at the first error
// prompt). Without --run the window opens as usual.
struct TUtilBatchOptions {
    QString source;
    QString target;
    QString format;
    bool run = false;
    bool answerYes = false;
};

class TUtilCommandLine {
public:
    // False with a message for an unknown option or answer.
    static bool Parse(const QStringList& arguments, bool withFormat, TUtilBatchOptions& options, QString& error);
    // Answers boxes by the policy and prints each one's text.
    static TUtilMessageHandler PolicyHandler(bool answerYes, std::FILE* out);
    // Runs the window's batch from the options: 0 when the run completed without errors, 1 after
    // errors, a cancel, or when no run took place.
    static int RunBatch(TfrmUtil_Base& form, const TUtilBatchOptions& options);
};

} // namespace zorvex
