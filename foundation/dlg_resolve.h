#pragma once

#include "foundation/adv_base_dialog.h"

#include <QString>

#include <functional>

class QLabel;

namespace zorvex {

// What the resolver asks of the file dialog that locates a missing file.
struct TResolveBrowseRequest {
    QWidget* Owner = nullptr;
    QString Caption;
    // Description|Mask| pairs, as the drawing open dialog takes them.
    QString Filter;
    int FilterIndex = 0;
    QString InitialPath;
    // Only a file of this name (any letter case) may be chosen.
    QString LookupFile;
    QString INIFile;
    QString INISection;
    QString HelpFile;
    int HelpContext = 0;
    TColor AppColor = clBlack;
    int Theme = 0;
};
// Answers the file chosen, or "" when the user cancelled.
using TResolveBrowseEvent = std::function<QString(const TResolveBrowseRequest& Request)>;

// Asks what to do about a file a drawing refers to that cannot be found: locate it (Browse...),
// skip it (Ignore) or skip every further one of this load (Ignore All). A located file comes back
// in FileName relative to BasePath (".\" or "./" and the path below it) when that is shorter.
class TdlgResolve : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgResolve(QWidget* parent = nullptr);

    // In: the missing reference as the drawing names it. Out, after OK: the file located.
    QString FileName;
    // The folder of the drawing being opened, with its trailing separator.
    QString BasePath;
    bool XRef = true;
    bool IgnoreAll = false;

    QLabel* lblMessage = nullptr;
    TKroAdvGlowButton* btnIgnoreAll = nullptr;

    // The file dialog Browse runs; a plain file dialog when none is bound.
    TResolveBrowseEvent OnBrowse;

    // The name and folder parts of the incoming FileName, as the form last showed them.
    const QString& Name() const { return name_; }
    const QString& Path() const { return path_; }

    // The filter offered for a missing file, by its extension.
    static QString BrowseFilter(const QString& fileName);
    // The name stored for a located file: "." and a separator and its path relative to the base
    // folder when that is shorter than the full path, else the full path. Windows paths (a drive
    // or "\") compare without regard to case; the separator follows the base folder's.
    static QString ReferenceName(const QString& basePath, const QString& chosen);

    void Browse();
    void pnlButtonsResize(TSender Sender) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();

    QString name_;
    QString path_;
};

} // namespace zorvex
